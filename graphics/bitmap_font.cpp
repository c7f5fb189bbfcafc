/*
 * Cuts one font picture into a 16-column grid of equal cells, makes a glyph texture from each, and
 * draws strings by stepping a pen a fixed charWidth per byte. loadFile clears, reads and hands
 * over to fromImage, and each of them starts by clearing, so a failed load leaves no glyphs.
 */
#include "graphics/bitmap_font.h"

#include "graphics/rgba_image.h"

void BitmapFont::clear() {
    for (int32_t i = 0; i < glyphCount; ++i) glyphs[i].release();
    charWidth = 0;
    charHeight = 0;
}

int BitmapFont::fromImage(const RgbaImage& image) {
    clear();
    auto w = static_cast<int16_t>(image.width);
    auto h = static_cast<int16_t>(image.height);
    // A 128 × 256 picture gives 256 cells of 8 × 16; a 128 × 64 picture, or any not taller than
    // wide, gives 128 cells of 8 × 8.
    int32_t count = w < h ? 256 : 128;
    int32_t cellWidth = w / 16;
    int32_t cellHeight = h / (count / 16);
    if (cellWidth <= 0 || cellHeight <= 0) return 0;
    glyphCount = count;
    for (int32_t i = 0; i < glyphCount; ++i) {
        ImageRect cell;
        cell.left = (i % 16) * cellWidth;
        cell.right = cell.left + cellWidth - 1;
        cell.top = (i / 16) * cellHeight;
        cell.bottom = cell.top + cellHeight - 1;
        glyphs[i].fromImage(image, 0, &cell);
    }
    charWidth = static_cast<int16_t>(cellWidth);
    charHeight = static_cast<int16_t>(cellHeight);
    return 1;
}

int BitmapFont::loadFile(const char* file, int32_t key) {
    clear();
    RgbaImage image;
    if (!image.readPicture(file, key)) return 0;
    return fromImage(image);
}

void BitmapFont::drawText(const char* text, int32_t x, int32_t y) const {
    // Wide arithmetic: the advance is never negative, and a glyph past the
    // 32-bit range lies past every screen, as do all after it.
    int64_t pen = x;
    for (const char* p = text; *p != '\0' && pen <= INT32_MAX; ++p) {
        const SpriteTexture& glyph = glyphs[static_cast<unsigned char>(*p) % glyphCount];
        glyph.draw(static_cast<int32_t>(pen), y, 0, 0, glyph.width, glyph.height);
        pen += charWidth;
    }
}
