// The screen as the routine collection's drawing should leave it, built
// from the plain geometry of each figure: axis-aligned lines with both ends,
// filled rectangles, pixels truncated toward zero, and glyphs read from
// QrnGlyphs.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/qrn_font.h"
#include "graphics/rgb565.h"
#include "tests/support/started_runtime.h"

namespace qrn {

struct Canvas {
    std::vector<uint16_t> pixels;

    explicit Canvas(double background)
        : pixels(started::Width * started::Height, ColourToRgb565(static_cast<uint32_t>(background))) {}

    uint16_t at(int x, int y) const { return pixels[y * started::Width + x]; }

    void plot(double x, double y, double colour) {
        const int px = static_cast<int>(std::trunc(x));
        const int py = static_cast<int>(std::trunc(y));
        if (px < 0 || py < 0 || px >= started::Width || py >= started::Height) return;
        pixels[py * started::Width + px] = ColourToRgb565(static_cast<uint32_t>(colour));
    }
    // Horizontal or vertical, both ends included.
    void line(double x1, double y1, double x2, double y2, double colour) {
        const int ax = static_cast<int>(x1), ay = static_cast<int>(y1);
        const int bx = static_cast<int>(x2), by = static_cast<int>(y2);
        for (int y = std::min(ay, by); y <= std::max(ay, by); ++y) {
            for (int x = std::min(ax, bx); x <= std::max(ax, bx); ++x) plot(x, y, colour);
        }
    }
    void rect(double x, double y, double w, double h, double colour) {
        for (int j = 0; j < static_cast<int>(h); ++j) {
            for (int i = 0; i < static_cast<int>(w); ++i) plot(static_cast<int>(x) + i, static_cast<int>(y) + j, colour);
        }
    }
    void panel(double x1, double y1, double x2, double y2, double topLeft, double bottomRight, double fill) {
        rect(x1, y1, x2 - x1, y2 - y1, fill);
        line(x1, y1, x2, y1, topLeft);
        line(x2, y1, x2, y2, bottomRight);
        line(x1, y2, x2, y2, bottomRight);
        line(x1, y1, x1, y2, topLeft);
    }
    // Upright text with u × s pixel cells.
    void text(const std::string& s, double x, double y, int u, int cellHeight, double colour) {
        for (size_t n = 0; n < s.size(); ++n) {
            const int code = static_cast<unsigned char>(s[n]);
            for (int col = 0; col < 6; ++col) {
                for (int row = 0; row < 8; ++row) {
                    if (*QrnGlyphs.at(code, col, row) != 1) continue;
                    for (int i = 0; i < u; ++i) {
                        for (int j = 0; j < cellHeight; ++j) {
                            plot(x + n * 6 * u + col * u + i, y + row * cellHeight + j, colour);
                        }
                    }
                }
            }
        }
    }
};

// Every pixel of the frame against the canvas; reports the first few.
inline void ExpectFrame(const started::Frame& frame, const Canvas& canvas) {
    started::ExpectFrame(frame, [&](int x, int y) { return canvas.at(x, y); });
}

}  // namespace qrn
