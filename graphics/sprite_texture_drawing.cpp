// Drawing textures into the back buffer, rotating them and grabbing them
// from it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/rgb565.h"
#include "graphics/sprite_texture.h"
#include "platform/upper_memory.h"
#include "platform/vo2v_screen.h"

namespace {

// The parabola approximation of the sine of an angle in degrees, in 32-bit
// floats. The angle is brought into 0..360 with a remainder, so any angle
// takes the same few steps.
float FastSin(float a) {
    // A non-finite angle would stay non-finite through fmod, so it is read as 0 degrees.
    if (!std::isfinite(a)) a = 0.0f;
    if (a > 360.0f) {
        a = std::fmod(a, 360.0f);
        // A whole multiple of 360 becomes 360 rather than 0; the fold below maps it to -180, where
        // the curve gives 0 as well.
        if (a == 0.0f) a = 360.0f;
    }
    if (a < 0.0f) {
        a = std::fmod(a, 360.0f);
        // fmod keeps the sign of its first argument, so -90 comes back as -90 and becomes 270
        // here.
        if (a < 0.0f) a += 360.0f;
    }
    // Folds 180..360 onto 0..-180 using sin(180 - a) = sin(a): 270 becomes -90, and both give -1.
    if (a > 180.0f) a = 180.0f - a;
    float r = a / 57.296f;
    // A parabola that is 0 at 0 and ±180 degrees and ±1 at ±90: at 30 degrees r is 0.5236 and s is
    // 0.5556.
    float s = 1.2732446f * r - 0.40528795f * r * std::fabs(r);
    // The correction pulls the parabola towards the sine while 0 and ±1 stay fixed: at 30 degrees,
    // 0.5556 becomes 0.5000.
    return s + 0.225f * (s * std::fabs(s) - s);
}

}  // namespace

void SpriteTexture::draw(int32_t x, int32_t y, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const {
    if (pixels == nullptr) return;
    Vo2vScreen& screen = ScreenInstance;
    // Source column u lands on viewport column originX + u.
    int64_t originX = static_cast<int64_t>(x) - sx0, originY = static_cast<int64_t>(y) - sy0;
    // The end column and row are cut to the texture, then to the viewport's right and bottom
    // edges: with viewW 320 and originX 300, an end of 40 becomes 20.
    int64_t endColumn = sx1 < width ? sx1 : width;
    int64_t endRow = sy1 < height ? sy1 : height;
    if (originX + endColumn > screen.viewW) endColumn = screen.viewW - originX;
    if (originY + endRow > screen.viewH) endRow = screen.viewH - originY;
    // Columns left of the viewport are skipped: x = -5 with sx0 = 2 gives originX -7 and
    // startColumn 7, which lands on viewport column 0. A negative sx0 with x at 0 or more starts
    // at source column 0.
    int64_t startColumn = x < 0 ? -originX : sx0;
    int64_t startRow = y < 0 ? -originY : sy0;
    if (startColumn < 0) startColumn = 0;
    if (startRow < 0) startRow = 0;
    int64_t columns = endColumn - startColumn, rows = endRow - startRow;
    // Nothing visible draws nothing; this includes an sx1 at or before sx0.
    if (columns <= 0 || rows <= 0) return;
    // dx and dy are back-buffer coordinates: the viewport's corner plus the place of the first
    // visible pixel in it.
    int64_t dx = screen.viewX + originX + startColumn, dy = screen.viewY + originY + startRow;

    // With blend 0 the blitter reads straight from the texture's upper-memory buffer, whose row
    // pitch is width * 2 bytes for 16-bit pixels. The keyed copy is used only when the texture has
    // key pixels.
    if (screen.blend == 0) {
        auto sx = static_cast<int32_t>(startColumn), sy = static_cast<int32_t>(startRow);
        auto w = static_cast<int32_t>(columns), h = static_cast<int32_t>(rows);
        if (hasKeyPixels) {
            Vo2vScreen::blitCopyKeyed(UpperToPhysical(pixels), sx, sy, width * 2, static_cast<int32_t>(dx),
                                      static_cast<int32_t>(dy), w, h, colourKey);
        } else {
            Vo2vScreen::blitCopy(UpperToPhysical(pixels), sx, sy, width * 2, static_cast<int32_t>(dx),
                                 static_cast<int32_t>(dy), w, h);
        }
        return;
    }
    // Other blend modes write pixel by pixel through screen.plot, and that needs a back buffer.
    if (screen.backBuffer == nullptr) return;
    for (int64_t r = 0; r < rows; ++r) {
        const uint16_t* source = pixels + (startRow + r) * width + startColumn;
        uint16_t* target = screen.backBuffer + (dy + r) * screen.width + dx;
        // A row whose flag is 0 holds no key pixel, so its key comparison is left out; without
        // flags, every row is compared.
        bool skipKey = hasKeyPixels && (rowHasKey == nullptr || rowHasKey[startRow + r]);
        for (int64_t c = 0; c < columns; ++c) {
            if (skipKey && source[c] == colourKey) continue;
            screen.plot(target + c, source[c]);
        }
    }
}

void SpriteTexture::drawStretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    Vo2vScreen& screen = ScreenInstance;
    if (pixels == nullptr || screen.backBuffer == nullptr) return;
    // The corners may come in either order, and swapping them does not mirror the texture.
    int64_t left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    int64_t top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
    int64_t w = right - left, h = bottom - top;
    // Zero width or height draws nothing, and it also keeps the step divisions below from dividing
    // by 0.
    if (h == 0 || w == 0) return;
    // Columns and rows count from the rectangle's own corner; those outside the viewport are cut
    // off at both ends.
    int64_t startColumn = left < 0 ? -left : 0;
    int64_t endColumn = right > screen.viewW ? screen.viewW - left : w;
    int64_t startRow = top < 0 ? -top : 0;
    int64_t endRow = bottom > screen.viewH ? screen.viewH - top : h;
    if (endColumn - startColumn <= 0 || endRow - startRow <= 0) return;

    // Steps are 16.16 fixed point: output column c reads source column c * width * (65536 / w) >>
    // 16, which stays below width because the step is rounded down. Stretching 14 pixels to 28
    // gives a step of 2340, so column 27 reads 884520 >> 16 = 13.
    int64_t stepX = 65536 / w, stepY = 65536 / h;
    for (int64_t r = startRow; r < endRow; ++r) {
        const uint16_t* source = pixels + ((r * height * stepY) >> 16) * width;
        uint16_t* target = screen.backBuffer + (screen.viewY + top + r) * screen.width + screen.viewX + left;
        for (int64_t c = startColumn; c < endColumn; ++c) {
            uint16_t p = source[(c * width * stepX) >> 16];
            // Blend 0 writes the pixel directly; other modes skip every key-coloured pixel and
            // hand the rest to screen.plot.
            if (screen.blend == 0) {
                if (!(hasKeyPixels && p == colourKey)) target[c] = p;
            } else if (p != colourKey) {
                screen.plot(target + c, p);
            }
        }
    }
}

// A texture smaller than 320 × 240 covers only its own size at the corner.
void SpriteTexture::drawBackground() const {
    if (pixels == nullptr) return;
    Vo2vScreen::blitCopy(UpperToPhysical(pixels), 0, 0, width * 2, 0, 0, width < 320 ? width : 320,
                         height < 240 ? height : 240);
}

void SpriteTexture::rotated(float angle, SpriteTexture& out) const {
    // out is emptied first, so an empty source or a failed allocation leaves it empty.
    out.release();
    // The larger side times 1.42, in integers: a 100 × 60 texture gives a 142 × 142 square.
    int64_t side = static_cast<int64_t>(width > height ? width : height) * 142 / 100;
    if (side == 0 || !out.allocate(side, side)) return;
    out.colourKey = colourKey;
    // The key flags are rebuilt from the pixels written below, starting from none.
    out.hasKeyPixels = 0;

    if (!std::isfinite(angle)) angle = 0.0f;
    auto sinA = static_cast<int64_t>(FastSin(angle) * 65536.0f);
    // Sine and cosine are in 16.16 fixed point; the cosine is the sine taken 90 degrees further
    // on.
    auto cosA = static_cast<int64_t>(FastSin(angle + 90.0f) * 65536.0f);
    int64_t half = side >> 1;
    uint16_t* target = out.pixels;
    for (int64_t j = 0; j < side; ++j) {
        int64_t dy = j - half;
        for (int64_t i = 0; i < side; ++i) {
            int64_t dx = i - half;
            // Each target pixel finds its source by turning its offset from the square's centre
            // and adding the source's centre, so every target pixel gets a value.
            int64_t u = ((dx * cosA) >> 16) - ((dy * sinA) >> 16) + width / 2;
            int64_t v = ((dx * sinA) >> 16) + ((dy * cosA) >> 16) + height / 2;
            bool inside = u >= 0 && u < width && v >= 0 && v < height;
            uint16_t p = inside ? at(static_cast<int32_t>(u), static_cast<int32_t>(v)) : colourKey;
            // Source pixels already in the key colour flag their row, as do the corners that fall
            // outside the picture.
            if (p == colourKey) {
                out.rowHasKey[j] = 1;
                out.hasKeyPixels = 1;
            }
            *target++ = p;
        }
    }
}

void SpriteTexture::grabRect(int32_t x0, int32_t y0, int64_t x1, int64_t y1, uint32_t key) {
    release();
    const Vo2vScreen& screen = ScreenInstance;
    // The sides are the absolute differences, and the rectangle is then taken from (x0, y0) to the
    // right and down.
    int64_t w = std::llabs(x1 - x0), h = std::llabs(y1 - y0);
    // A side of 2^31 pixels or more (corners that far apart) is more than a
    // texture can measure; such a grab is no picture at all.
    const bool measurable = w <= INT32_MAX && h <= INT32_MAX;
    // A rectangle entirely off the viewport keeps its size but gets no pixels: x0 = -50 with w =
    // 20 ends at -30, left of the viewport.
    if (measurable && (x0 + w < 0 || x0 >= screen.viewW || y0 + h < 0 || y0 >= screen.viewH)) {
        // Wholly outside: the size without pixels.
        width = static_cast<int32_t>(w);
        height = static_cast<int32_t>(h);
        return;
    }
    // The key is set only after that test, so a wholly outside grab keeps the previous key.
    colourKey = ColourToRgb565(key);
    // No area (or no measurable one), no pixels: the texture stays empty.
    if (w == 0 || h == 0 || !measurable) return;
    if (!allocate(w, h)) return;

    // When part of the rectangle lies outside, every pixel starts as the key and every row is
    // flagged, even rows the copy later fills entirely.
    bool sticksOut = x0 < 0 || y0 < 0 || x0 + w > screen.viewW || y0 + h > screen.viewH;
    if (sticksOut) {
        for (int64_t i = 0; i < w * h; ++i) pixels[i] = colourKey;
        std::memset(rowHasKey, 1, static_cast<size_t>(h));
        hasKeyPixels = 1;
    }
    // The part inside the viewport.
    int64_t left = x0 < 0 ? 0 : x0, top = y0 < 0 ? 0 : y0;
    int64_t right = x0 + w < screen.viewW ? x0 + w : screen.viewW;
    int64_t bottom = y0 + h < screen.viewH ? y0 + h : screen.viewH;
    if (screen.backBuffer != nullptr) {
        for (int64_t y = top; y < bottom; ++y) {
            const uint16_t* source = screen.backBuffer + (screen.viewY + y) * screen.width + screen.viewX;
            uint16_t* target = pixels + (y - y0) * w;
            for (int64_t x = left; x < right; ++x) {
                target[x - x0] = source[x];
                // Screen pixels that already have the key colour become transparent in the texture
                // and flag their row.
                if (source[x] == colourKey) {
                    rowHasKey[y - y0] = 1;
                    hasKeyPixels = 1;
                }
            }
        }
    }
    // With no key pixel in the grab, the requested key is dropped.
    if (!hasKeyPixels) colourKey = 0xFFFF;
}

void SpriteTexture::grabScreen() {
    const Vo2vScreen& screen = ScreenInstance;
    // The whole back buffer, inside the viewport or not, is copied as one block of width × height
    // 16-bit pixels; a failed allocation leaves the texture empty.
    if (!allocate(screen.width, screen.height)) return;
    if (screen.backBuffer != nullptr) {
        std::memcpy(pixels, screen.backBuffer, static_cast<size_t>(width) * height * 2);
    }
}
