// Pictures for the device tests, written as PNG or BMP files from RGB565
// colours so that the expected screen pixels are exact, and an expected
// screen to draw them onto.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/png_writer.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/started_runtime.h"

namespace pictures {

using Colour = std::function<uint16_t(int, int)>;
using Hole = std::function<bool(int, int)>;

constexpr uint16_t Key = 0xF810;  // the device's transparent colour 0x8000ff

// A colour of its own for each pixel, never black, white or the key.
inline uint16_t Distinct(int x, int y) {
    uint16_t c = static_cast<uint16_t>(x * 37 + y * 1031 + 0x1234);
    return c == Key || c == 0 || c == 0xFFFF ? static_cast<uint16_t>(c + 3) : c;
}

inline uint8_t Red(uint16_t p) { return static_cast<uint8_t>((p >> 11) << 3); }
inline uint8_t Green(uint16_t p) { return static_cast<uint8_t>(((p >> 5) & 0x3F) << 2); }
inline uint8_t Blue(uint16_t p) { return static_cast<uint8_t>((p & 0x1F) << 3); }

// 0xBBGGRR of an RGB565 colour.
inline double Basic(uint16_t p) { return Red(p) | Green(p) << 8 | Blue(p) << 16; }

// Writes a w × h PNG: pixel (x, y) has colour(x, y), or is transparent
// where hole(x, y).
inline void WritePng(const std::string& path, int w, int h, const Colour& colour, const Hole& hole = nullptr) {
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            const uint16_t c = colour(x, y);
            p[0] = Blue(c);
            p[1] = Green(c);
            p[2] = Red(c);
            p[3] = hole && hole(x, y) ? 0 : 255;
        }
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(SavePng(path.c_str(), bgra.data(), w, h), 1) << path;
    testing::internal::GetCapturedStdout();
}

// A 24-bit BMP of w × h pixels.
inline void WriteBmp(const std::string& path, int w, int h, const Colour& colour) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            const uint16_t c = colour(x, y);
            row.insert(row.end(), {Blue(c), Green(c), Red(c)});
        }
        rows.push_back(row);
    }
    fixtures::WriteBytes(path, fixtures::MakeBmp(40, 24, w, h, {}, rows));
}

// The screen as it should look: RGB565 pixels, drawn viewport-relative.
struct Canvas {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(started::Width * started::Height, 0);
    int viewX = 0, viewY = 0, viewW = started::Width, viewH = started::Height;

    void put(int x, int y, uint16_t c) {
        if (x < 0 || y < 0 || x >= viewW || y >= viewH) return;
        pixels[(viewY + y) * started::Width + viewX + x] = c;
    }
    // A picture placed with its corner at (x, y), holes left out.
    void picture(int x, int y, int w, int h, const Colour& colour, const Hole& hole = nullptr) {
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                if (!hole || !hole(i, j)) put(x + i, y + j, colour(i, j));
            }
        }
    }
    void rect(int x, int y, int w, int h, uint16_t c) {
        picture(x, y, w, h, [c](int, int) { return c; });
    }
    uint16_t operator()(int x, int y) const { return pixels[y * started::Width + x]; }
};

}  // namespace pictures
