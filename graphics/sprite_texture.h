// SpriteTexture: an RGB565 picture with a colour key, held in upper memory so
// that the blitter can copy it. Sprites, screen slots, font glyphs and render
// targets are made of it. Drawing and grabbing coordinates are relative to
// the display's viewport and clipped to it.
#pragma once

#include <cstdint>

struct RgbaImage;

// A source rectangle of a picture; all four edges inclusive.
struct ImageRect {
    int32_t left;
    int32_t right;
    int32_t top;
    int32_t bottom;
};

class SpriteTexture {
public:
    SpriteTexture() = default;
    ~SpriteTexture() { release(); }
    SpriteTexture(const SpriteTexture&) = delete;
    // Deep copy: both buffers, or an empty texture when upper memory runs out.
    SpriteTexture& operator=(const SpriteTexture& other);

    // Frees both buffers; the colour key stays.
    void release();

    // Rebuilds the texture from the picture (or a rectangle of it, cut at
    // the picture's edges); alpha-0 pixels become the key colour `key`
    // (0xBBGGRR).
    void fromImage(const RgbaImage& image, uint32_t key, const ImageRect* rect);
    // Reads a BMP or else PNG file with the key and builds the texture.
    void loadFile(const char* file, int32_t key);
    // The 14 × 14 blue picture with a white cross.
    void makePlaceholder();

    // Draws source columns sx0..sx1-1 and rows sy0..sy1-1 with the source
    // corner at (x, y).
    void draw(int32_t x, int32_t y, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1) const;
    // Draws the whole texture stretched between the two corners.
    void drawStretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    // Blitter copy of the texture's top-left 320 × 240 to the back buffer's
    // corner (not viewport-relative).
    void drawBackground() const;

    // A square copy turned by `angle` degrees, large enough for every angle;
    // pixels outside the picture are the key colour.
    void rotated(float angle, SpriteTexture& out) const;
    // Rebuilds the texture from a rectangle of the back buffer; the part
    // outside the viewport is the key colour `key` (0xBBGGRR). A rectangle
    // without area inside the viewport, or with a side of 2^31 pixels or
    // more, leaves the texture empty. The far corner is 64-bit, so that a
    // corner plus a size is given as it is and measures its true side.
    void grabRect(int32_t x0, int32_t y0, int64_t x1, int64_t y1, uint32_t key);
    // Rebuilds the texture from the whole back buffer.
    void grabScreen();

    // Pixel-exact overlap of the two whole textures placed at (x, y) and
    // (ox, oy): 1 or 0.
    int collides(int32_t x, int32_t y, const SpriteTexture& other, int32_t ox, int32_t oy) const;
    // The same for a cell (sx, sy, w, h) of each texture.
    int collidesFrame(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      const SpriteTexture& other, int32_t ox, int32_t oy, int32_t osx, int32_t osy,
                      int32_t ow, int32_t oh) const;
    // The pixel test over screen points left <= X < right, top <= Y < bottom,
    // this texture's pixel (0, 0) lying at (ax, ay) and the other's at (bx, by).
    int overlaps(int32_t ax, int32_t ay, const SpriteTexture& other, int32_t bx, int32_t by, int32_t left,
                 int32_t right, int32_t top, int32_t bottom) const;

    // Exchanges rows and columns.
    void transpose();

    // Writes the texture as a 24-bit BMP file (no colour-key handling).
    // 1/0; a failed write leaves no file.
    int writeBmp(const char* file) const;

    int32_t width = 0;
    int32_t height = 0;
    uint16_t colourKey = 0xF810;
    uint8_t hasKeyPixels = 0;
    uint16_t* pixels = nullptr;    // width × height, top row first
    uint8_t* rowHasKey = nullptr;  // per row: 1 when it holds a key pixel

private:
    // Releases the texture and takes buffers for w × h pixels (row flags
    // zeroed). False, with "Out of memory" and an empty texture, when upper
    // memory cannot hold them.
    bool allocate(int64_t w, int64_t h);
    uint16_t at(int32_t x, int32_t y) const { return pixels[static_cast<int64_t>(y) * width + x]; }
};
