// RgbaImage: a 32-bit picture in memory, 4 bytes a pixel (R, G, B, A), row
// by row with the top row first. Every picture reader fills one; textures and
// fonts are cut from it.
#pragma once

#include <cstdint>

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* data = nullptr;  // width × height × 4 bytes
    int32_t capacity = 0;     // bytes allocated for data

    RgbaImage() = default;
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;
    ~RgbaImage() { release(); }

    // Reads a BMP file (12- or 40-byte info header; 8 bits with a palette,
    // 24 or 32 bits, uncompressed). Pixels of the colour `key` (0xBBGGRR,
    // -1 for none) become transparent black. 1 on success; 0 and an empty
    // picture otherwise.
    int readBmp(const char* file, int32_t key);

    // Reads a PNG file (grey, RGB or RGBA after expanding palettes and low
    // depths and stripping 16-bit samples). The key applies to RGB pictures
    // only. 1 on success; 0 and the picture unchanged otherwise.
    int readPng(const char* file, int32_t key);

    // Reads a picture file as every loader does: as BMP and, when that fails,
    // as PNG. When neither reads it, one line on standard error names the
    // file, the reader that applies and the cause. 1 on success; 0 and an
    // empty picture otherwise.
    int readPicture(const char* file, int32_t key);

    // Makes the picture the built-in font: 16 × 8 cells of 8 × 8 pixels.
    void buildDefaultFont();

    // Whether a picture of w × h pixels can be held: both sides positive and
    // small enough to become a texture in the 32 MB upper-memory pool.
    static bool isPictureSize(int64_t w, int64_t h);

    // Takes the size w × h and clears the first w × h × 4 bytes, keeping the
    // buffer when it is large enough. False (and nothing changed) for a size
    // that is not positive or too large for any texture.
    bool resize(int64_t w, int64_t h);

    // Frees the buffer and zeroes all four fields.
    void release();

    // Pixel at column x, row y (no check).
    uint8_t* pixel(int32_t x, int32_t y) {
        return data + (static_cast<int64_t>(y) * width + x) * 4;
    }
};

// Whether an RGB pixel matches a colour key 0xBBGGRR (-1 matches nothing).
inline bool MatchesColourKey(uint8_t r, uint8_t g, uint8_t b, int32_t key) {
    return key != -1 && static_cast<int32_t>(r | g << 8 | b << 16) == key;
}
