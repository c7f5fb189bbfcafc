// Pictures of the screen and of sprites written to files: a PNG when the
// name ends in ".png", else a 24-bit BMP; and the BMP of a single texture.
// Pixels are handed over as rows of B, G, R bytes.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "files/whole_file_output.h"
#include "graphics/opengl_rainbows.h"
#include "graphics/png_writer.h"
#include "graphics/rgb565.h"
#include "platform/vo2v_screen.h"

namespace {

constexpr uint32_t BmpHeaderBytes = 54;
constexpr int32_t BmpPixelsPerMetre = 10000;

// The device's default transparent colour as B, G, R bytes.
constexpr uint8_t MarkedKey[3] = {128, 0, 255};

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// B, G, R bytes of an RGB565 pixel.
void PixelToBgr(uint16_t p, uint8_t* out) {
    out[0] = static_cast<uint8_t>((p & 0x1F) << 3);
    out[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
    out[2] = static_cast<uint8_t>((p >> 11) << 3);
}

// B, G, R bytes of width × height RGB565 pixels, rows top first.
std::vector<uint8_t> PixelsToBgr(const uint16_t* pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) PixelToBgr(pixels[i], &bgr[i * 3]);
    return bgr;
}

// Writes a 24-bit BMP, bottom row first; fillRow(k, row) puts the B, G, R
// bytes of picture row k (0 = top) into `row`. 1, or 0 with the old file left
// as it was when the new one cannot be made or written.
int WriteBmp(const char* file, int32_t width, int32_t height,
             const std::function<void(int32_t, uint8_t*)>& fillRow, const char* openFailure) {
    WholeFileOutput out(file);
    if (!out.good()) {
        if (openFailure != nullptr) std::printf(openFailure, file);
        out.finish();
        return 0;
    }
    const uint32_t rowBytes = (3 * static_cast<uint32_t>(width) + 3) & ~3u;
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    Put32(header, BmpHeaderBytes + rowBytes * static_cast<uint32_t>(height));
    Put16(header, 0);
    Put16(header, 0);
    Put32(header, BmpHeaderBytes);
    Put32(header, 40);
    Put32(header, static_cast<uint32_t>(width));
    Put32(header, static_cast<uint32_t>(height));
    Put16(header, 1);
    Put16(header, 24);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, BmpPixelsPerMetre);
    Put32(header, BmpPixelsPerMetre);
    Put32(header, 0);
    Put32(header, 0);
    out.write(header.data(), header.size());

    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t j = 0; j < height && out.good(); ++j) {
        fillRow(height - 1 - j, row.data());
        out.write(row.data(), rowBytes);
    }
    return out.finish() ? 1 : 0;
}

bool EndsInPng(const char* file) {
    const size_t length = std::strlen(file);
    return length > 4 && strcasecmp(file + length - 4, ".png") == 0;
}

}  // namespace

uint32_t OpenGLRainbows::probeKeyColour() {
    if (transparentColour == 0) return 0;
    const uint16_t p = ColourToRgb565(static_cast<uint32_t>(transparentColour));
    const uint32_t red = (p >> 11) << 3, green = ((p >> 5) & 0x3F) << 2, blue = (p & 0x1F) << 3;
    return red << 24 | green << 16 | blue << 8;
}

int OpenGLRainbows::writePicture(const char* file, const uint8_t* bgr, int32_t pictureWidth, int32_t pictureHeight,
                                 int32_t stride, int32_t bufferRows, int topDown) {
    if (bgr == nullptr || pictureWidth <= 0 || pictureHeight <= 0) return 0;
    const uint32_t key = probeKeyColour();
    const uint8_t keyBgr[3] = {static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                               static_cast<uint8_t>(key >> 24)};
    auto bufferRow = [&](int32_t k) {
        const int64_t row = topDown ? int64_t{k} + (bufferRows - pictureHeight) : int64_t{pictureHeight} - 1 - k;
        return bgr + row * stride * 3;
    };
    auto isKey = [&](const uint8_t* pixel) { return std::memcmp(pixel, keyBgr, 3) == 0; };

    if (EndsInPng(file)) {
        std::vector<uint8_t> bgra(static_cast<size_t>(pictureWidth) * pictureHeight * 4);
        uint8_t* out = bgra.data();
        for (int32_t k = 0; k < pictureHeight; ++k) {
            const uint8_t* pixel = bufferRow(k);
            for (int32_t x = 0; x < pictureWidth; ++x, pixel += 3, out += 4) {
                if (isKey(pixel)) {
                    out[0] = 255;
                    out[1] = 0;
                    out[2] = 0;
                    out[3] = 0;
                } else {
                    std::memcpy(out, pixel, 3);
                    out[3] = 255;
                }
            }
        }
        return SavePng(file, bgra.data(), pictureWidth, pictureHeight);
    }
    return WriteBmp(
        file, pictureWidth, pictureHeight,
        [&](int32_t k, uint8_t* row) {
            const uint8_t* pixel = bufferRow(k);
            for (int32_t x = 0; x < pictureWidth; ++x, pixel += 3, row += 3) {
                std::memcpy(row, isKey(pixel) ? MarkedKey : pixel, 3);
            }
        },
        nullptr);
}

int OpenGLRainbows::saveSprite(int32_t sprite, const char* file) {
    // Every size comes from the texture itself, never from the sprite table.
    const SpriteTexture* texture = spriteTexture(sprite);
    if (texture == nullptr || texture->pixels == nullptr || texture->width <= 0 || texture->height <= 0) return 0;
    const std::vector<uint8_t> bgr = PixelsToBgr(texture->pixels, texture->width, texture->height);
    return writePicture(file, bgr.data(), texture->width, texture->height, texture->width, texture->height, 1);
}

int OpenGLRainbows::saveScreen(const char* file) {
    // The whole back buffer, whatever the viewport.
    const Vo2vScreen& screen = ScreenInstance;
    if (screen.backBuffer == nullptr || screen.width <= 0 || screen.height <= 0) return 0;
    const std::vector<uint8_t> bgr = PixelsToBgr(screen.backBuffer, screen.width, screen.height);
    return writePicture(file, bgr.data(), screen.width, screen.height, screen.width, screen.height, 1);
}

int SpriteTexture::writeBmp(const char* file) const {
    if (pixels == nullptr || width <= 0 || height <= 0) return 0;
    return WriteBmp(
        file, width, height,
        [this](int32_t k, uint8_t* row) {
            const uint16_t* source = pixels + static_cast<int64_t>(k) * width;
            for (int32_t x = 0; x < width; ++x) PixelToBgr(source[x], row + x * 3);
        },
        "can't open out file %s\n");
}
