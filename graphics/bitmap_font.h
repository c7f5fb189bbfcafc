// BitmapFont: a font picture cut into a grid of equal cells, 16 to a row, one
// glyph texture per cell and one fixed advance per character.
#pragma once

#include <cstdint>

#include "graphics/sprite_texture.h"

struct RgbaImage;

class BitmapFont {
public:
    BitmapFont() = default;
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Releases the glyphs in use; the sizes become 0.
    void clear();
    // Cuts the picture into 16 × 16 cells (a picture taller than wide) or
    // 16 × 8 cells. 1; 0 and an empty font for a picture too small for one
    // pixel a cell.
    int fromImage(const RgbaImage& image);
    // Reads a BMP or else PNG font picture with the colour key (0xBBGGRR)
    // and cuts it. 1/0; a failure leaves the font empty.
    int loadFile(const char* file, int32_t key);
    // Draws each byte of the text as glyph (byte mod glyphCount) at (x, y),
    // viewport coordinates, advancing by charWidth.
    void drawText(const char* text, int32_t x, int32_t y) const;

    int16_t charWidth = 0;
    int16_t charHeight = 0;
    SpriteTexture glyphs[256];
    int32_t glyphCount = 128;
};
