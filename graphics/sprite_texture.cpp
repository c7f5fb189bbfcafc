// Building, copying and releasing textures.
#include "graphics/sprite_texture.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "platform/upper_memory.h"

namespace {

// The whole upper-memory pool; no buffer can be larger.
constexpr int64_t UpperPoolBytes = 0x2000000;

}  // namespace

// Frees both upper-memory buffers and empties the size and the key flag. colourKey is left as it
// is, so fromImage can set it before calling this.
void SpriteTexture::release() {
    if (pixels != nullptr) UpperFree(pixels);
    if (rowHasKey != nullptr) UpperFree(rowHasKey);
    pixels = nullptr;
    rowHasKey = nullptr;
    width = 0;
    height = 0;
    hasKeyPixels = 0;
}

bool SpriteTexture::allocate(int64_t w, int64_t h) {
    release();
    // Each side is checked before the product, which then fits in 64 bits.
    if (w >= 0 && h >= 0 && w <= UpperPoolBytes && h <= UpperPoolBytes && w * 2 * h <= UpperPoolBytes) {
        pixels = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(w * 2 * h)));
        // pixels holds 2 bytes a pixel and rowHasKey one flag a row. The flags are cleared below,
        // and the pixels are left for the caller to fill.
        rowHasKey = static_cast<uint8_t*>(UpperMalloc(static_cast<uint32_t>(h)));
    }
    // An out-of-range size or a failed allocation ends with both buffers freed and the texture
    // empty.
    if (pixels == nullptr || rowHasKey == nullptr) {
        std::puts("Out of memory");
        release();
        return false;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    std::memset(rowHasKey, 0, static_cast<size_t>(h));
    return true;
}

SpriteTexture& SpriteTexture::operator=(const SpriteTexture& other) {
    if (&other == this) return *this;
    release();
    // The key is copied first, so even an empty or failed copy carries it.
    colourKey = other.colourKey;
    if (other.pixels == nullptr) {
        // A texture with a size but no pixels (a grab wholly outside the
        // viewport) is copied as it is.
        width = other.width;
        height = other.height;
        hasKeyPixels = other.hasKeyPixels;
        return *this;
    }
    // A failed allocation leaves this texture empty, keeping only the copied key.
    if (!allocate(other.width, other.height)) return *this;
    hasKeyPixels = other.hasKeyPixels;
    std::memcpy(pixels, other.pixels, static_cast<size_t>(width) * height * 2);
    if (other.rowHasKey != nullptr) {
        std::memcpy(rowHasKey, other.rowHasKey, static_cast<size_t>(height));
    } else if (hasKeyPixels) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width && !rowHasKey[y]; ++x) rowHasKey[y] = at(x, y) == colourKey;
        }
    }
    return *this;
}

void SpriteTexture::fromImage(const RgbaImage& image, uint32_t key, const ImageRect* rect) {
    // release does not touch the key, so it can be set here. Bits above 0xFFFFFF are ignored, so a
    // key of -1 becomes 0xFFFF, and 0xFF00FF (red and blue full) gives 0xF81F.
    colourKey = ColourToRgb565(key);
    release();
    if (image.data == nullptr) return;

    int64_t left = 0, right = image.width - 1, top = 0, bottom = image.height - 1;
    if (rect != nullptr) {
        left = rect->left;
        top = rect->top;
        // Only right and bottom are clipped to the picture; left and top are taken as given.
        right = rect->right < right ? rect->right : right;
        bottom = rect->bottom < bottom ? rect->bottom : bottom;
    }
    if (!allocate(right - left + 1, bottom - top + 1)) return;

    const int64_t pictureBytes = static_cast<int64_t>(image.width) * image.height * 4;
    uint16_t* target = pixels;
    for (int64_t row = top; row <= bottom; ++row) {
        uint8_t flag = 0;
        for (int64_t column = left; column <= right; ++column) {
            int64_t offset = 4 * (column + static_cast<int64_t>(image.width) * row);
            // Outside the picture (a negative left or top): its first pixel.
            if (offset < 0 || offset >= pictureBytes) offset = 0;
            const uint8_t* p = image.data + offset;
            // Any pixel with zero alpha becomes the key colour, whatever its RGB, so the
            // transparent black the readers produce turns into keyed pixels.
            if (p[3] == 0) {
                *target++ = colourKey;
                flag = 1;
                hasKeyPixels = 1;
            } else {
                *target++ = RgbToRgb565(p[0], p[1], p[2]);
            }
        }
        rowHasKey[row - top] = flag;
    }
    // With no transparent pixel, the key becomes 0xFFFF.
    if (!hasKeyPixels) colourKey = 0xFFFF;
}

void SpriteTexture::loadFile(const char* file, int32_t key) {
    release();
    RgbaImage image;
    // On a failed read the texture stays empty from the release above.
    if (image.readPicture(file, key)) {
        fromImage(image, static_cast<uint32_t>(key), nullptr);
    }
}

void SpriteTexture::makePlaceholder() {
    RgbaImage image;
    // resize clears every pixel to zeros. The loop then makes every pixel opaque blue (byte 2 of
    // R, G, B, A). Rows 4 to 9 get white pixels at columns i, 14 − i and 15 − i, so row 4 has them
    // at columns 4, 10 and 11.
    image.resize(14, 14);
    for (int32_t y = 0; y < 14; ++y) {
        for (int32_t x = 0; x < 14; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[2] = p[3] = 255;
        }
    }
    for (int32_t i = 4; i <= 9; ++i) {
        for (int32_t x : {i, 14 - i, 15 - i}) std::memset(image.pixel(x, i), 255, 4);
    }
    // No pixel has zero alpha, so the texture ends with no key pixels and colourKey 0xFFFF.
    fromImage(image, 0xFFFFFFFF, nullptr);
}

void SpriteTexture::transpose() {
    if (pixels == nullptr) return;
    SpriteTexture turned;
    // The new texture is height wide and width tall; if it cannot be allocated, this texture is
    // emptied.
    if (!turned.allocate(height, width)) {
        release();
        return;
    }
    turned.colourKey = colourKey;
    turned.hasKeyPixels = hasKeyPixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint16_t p = at(x, y);
            // Pixel (x, y) goes to column y of row x in the turned texture, whose rows are height
            // pixels long.
            turned.pixels[static_cast<int64_t>(x) * height + y] = p;
            // The row flags are rebuilt for each new row, since a flag of an old row says nothing
            // about the new rows.
            if (hasKeyPixels && p == colourKey) turned.rowHasKey[x] = 1;
        }
    }
    // After the old buffers are released, the swaps hand the new ones over and leave turned
    // holding the null pointers.
    release();
    std::swap(pixels, turned.pixels);
    std::swap(rowHasKey, turned.rowHasKey);
    std::swap(width, turned.width);
    std::swap(height, turned.height);
    hasKeyPixels = turned.hasKeyPixels;
}
