/*
 * Expands the packed 5 × 6 glyph words into a 128 × 64 picture of 8 × 8 cells, 16 to a row: white
 * glyphs with a near-black outline, in the layout BitmapFont::fromImage cuts a picture no taller
 * than wide into. The 96 words fill the cells of characters 32..127; the first two cell rows,
 * characters 0..31, stay as resize leaves them.
 */
#include "graphics/default_font.h"

#include <cstring>

#include "graphics/rgba_image.h"

const uint32_t DefaultFontBits[96] = {
    0x00000000, 0x08021080, 0x00002940, 0x15F57D40, 0x08E619C4, 0x14222140, 0x0ED114E0, 0x00001080,
    0x08210880, 0x04421040, 0x09575480, 0x08471080, 0x04400000, 0x00070000, 0x08000000, 0x04222100,
    0x00E5294E, 0x004210C4, 0x00E1390E, 0x00E4390E, 0x0084394A, 0x00E4384E, 0x00E5384E, 0x0042210E,
    0x00E5394E, 0x00E4394E, 0x00020080, 0x00220080, 0x00820888, 0x000701C0, 0x00222082, 0x0040310E,
    0x00E0B526, 0x00A5394E, 0x00E5194E, 0x00E5094E, 0x00E52946, 0x00E1384E, 0x0021384E, 0x00E5284E,
    0x00A5394A, 0x00E2108E, 0x00E5210C, 0x00A5194A, 0x00E10842, 0x015AD6BF, 0x00A5294E, 0x00E5294E,
    0x0021394E, 0x00F294A7, 0x00A5194E, 0x00E4384E, 0x0042108E, 0x00E5294A, 0x0045294A, 0x01FAD6B5,
    0x00A5114A, 0x0042394A, 0x00E1110E, 0x00610846, 0x01041041, 0x00621086, 0x00000144, 0x00E00000,
    0x00000082, 0x00E53000, 0x00E53842, 0x00E13800, 0x00E53908, 0x08273800, 0x00423888, 0x08873800,
    0x00A51842, 0x00421004, 0x04421004, 0x00A32842, 0x00421084, 0x015ABC00, 0x00A51800, 0x00E53800,
    0x04E51800, 0x10E53000, 0x00253800, 0x00E409C0, 0x00C23884, 0x00C52800, 0x00452800, 0x00EAD400,
    0x00A22800, 0x1C872800, 0x00E121C0, 0x00821888, 0x00421084, 0x00223082, 0x0002A800, 0x3F18C63F,
};

namespace {

constexpr int GlyphColumns = 5;
constexpr int GlyphRows = 6;

// Bits outside the 5 × 6 box count as clear, so the outline test can look one pixel past any edge
// without reading a neighbouring bit: at x = 5, bit 5 would otherwise be row 1, column 0.
bool IsGlyphPixel(uint32_t bits, int x, int y) {
    return x >= 0 && x < GlyphColumns && y >= 0 && y < GlyphRows &&
           ((bits >> (x + GlyphColumns * y)) & 1) != 0;
}

}  // namespace

void RgbaImage::buildDefaultFont() {
    // Always 128 × 64 (32 KB), which every picture size check allows.
    resize(128, 64);
    for (int g = 0; g < 96; ++g) {
        uint32_t bits = DefaultFontBits[g];
        int left = 8 * (g % 16);
        // Glyph g is character 32 + g, so its cell row is (32 + g) / 16 = 2 + g / 16; for g = 17
        // that gives left 8, top 24.
        int top = 16 + 8 * (g / 16);
        // Cell pixel (k, j) shows glyph pixel (k - 1, j - 1); the pixels around
        // the glyph within columns 0..6 and rows 0..7 get a dark outline.
        for (int j = 0; j < 8; ++j) {
            for (int k = 0; k < 7; ++k) {
                uint8_t* p = pixel(left + k, top + j);
                int x = k - 1, y = j - 1;
                if (IsGlyphPixel(bits, x, y)) {
                    std::memset(p, 255, 4);
                } else if (IsGlyphPixel(bits, x - 1, y) || IsGlyphPixel(bits, x + 1, y) ||
                           IsGlyphPixel(bits, x, y - 1) || IsGlyphPixel(bits, x, y + 1)) {
                    p[0] = p[1] = p[2] = 8;
                    p[3] = 255;
                }
            }
        }
    }
}
