/*
 * Draws text from a bitmap font of 6 x 8 cells held in QrnGlyphs, indexed by character code,
 * column and row. QrnLoadFont reads the cells from PFont.bpa and must run before any drawing.
 * QrnPrint draws a string one character at a time through QrnDrawGlyph, which scales each set cell
 * to a block of pixels.
 */
#include "game/qrn_font.h"

#include <cmath>

#include "core/file_warning.h"
#include "core/number_conversion.h"
#include "core/string_functions.h"
#include "files/channel_commands.h"
#include "graphics/drawing_commands.h"

NumberArray QrnGlyphs;

namespace {

constexpr int GlyphColumns = 6;
constexpr int GlyphRows = 8;
constexpr double FontChannel = 1;
const char* const kFontFile = "PFont.bpa";

}  // namespace

double QrnLoadFont() {
    OPENFILE(FontChannel, kFontFile, 1);
    int odd = 0;
    // The bytes run glyph by glyph and column by column within a glyph: all 8 rows of column 0,
    // then column 1.
    for (int c = 0; c < kQrnGlyphCount; ++c) {
        for (int col = 0; col < GlyphColumns; ++col) {
            for (int row = 0; row < GlyphRows; ++row) {
                double value = 0;
                READBYTE(FontChannel, value);
                *QrnGlyphs.at(c, col, row) = value;
                if (value != 0 && value != 1) ++odd;
            }
        }
    }
    CLOSEFILE(FontChannel);
    // Such cells stay empty; a font made of them shows no text at all.
    if (odd != 0) {
        WarnAboutFile(kFontFile, "%d of its %d cells hold neither 0 nor 1: the font looks damaged", odd,
                      kQrnGlyphCount * GlyphColumns * GlyphRows);
    }
    return 0;
}

double QrnDrawGlyph(const DynString& c, double x, double y, double charWidth, double charHeight, double italic,
                    double underline, double colour) {
    // Each cell becomes a u x s block, so a 12 x 16 box gives 2 x 2 blocks. A width below 6 gives
    // u = 0 and draws nothing.
    const double u = std::trunc(charWidth / GlyphColumns);
    const double s = std::trunc(charHeight / GlyphRows);
    const int code = TruncateToInt(ASC(c));
    // A character past the font's glyphs (a name byte of 128 or more) is a
    // blank cell.
    const bool hasGlyph = code < kQrnGlyphCount;
    for (int col = 0; col < GlyphColumns; ++col) {
        for (int row = 0; hasGlyph && row < GlyphRows; ++row) {
            if (*QrnGlyphs.at(code, col, row) != 1) continue;
            // Upper rows shift further right: row 0 by 4u, row 7 by 0.5u, so the glyph leans
            // right.
            const double slant = italic == 1 ? u * (4 - row / 2.0) : 0;
            for (double i = 0; i < u; ++i) {
                for (double j = 0; j < s; ++j) {
                    SETPIXEL(x + slant + col * u + i, y + row * s + j, colour);
                }
            }
        }
        // The underline is drawn for each column even when the character has no glyph.
        if (underline == 1) {
            for (double i = 0; i < u; ++i) SETPIXEL(x + col * u + i, y + 7 * s + 2, colour);
        }
    }
    return 0;
}

double QrnPrint(const DynString& text, double x, double y, double charWidth, double charHeight, double shadow,
                double italic, double underline, double colour) {
    const double u = std::trunc(charWidth / GlyphColumns);
    const double count = LEN(text);
    for (double i = 0; i < count; ++i) {
        const DynString c = MID_S(text, i, 1);
        // Characters advance 6u apart, so boxes 12 and 13 pixels wide both give u = 2 and a
        // spacing of 12.
        const double xi = x + i * GlyphColumns * u;
        // The shadow goes first, in colour 0, one pixel down and right, so the coloured glyph is
        // drawn over it.
        if (shadow != 0) QrnDrawGlyph(c, xi + 1, y + 1, charWidth, charHeight, italic, underline, 0);
        QrnDrawGlyph(c, xi, y, charWidth, charHeight, italic, underline, colour);
    }
    return 0;
}
