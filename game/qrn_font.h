// The routine collection's scalable pixel font: 128 glyphs of 6 × 8 cells
// read from "PFont.bpa", drawn cell by cell with SETPIXEL at any whole scale,
// with an optional black drop shadow, slant and underline. Characters advance
// by six cell widths.
#pragma once

#include "core/dyn_string.h"
#include "core/number_array.h"

// The font's glyphs: codes 0..127.
constexpr int kQrnGlyphCount = 128;

// [code 0..127][column 0..5][row 0..7]: a cell is set when it holds exactly 1.
extern NumberArray QrnGlyphs;

// Reads "PFont.bpa" (one byte per cell, codes outermost, rows innermost)
// into QrnGlyphs through file channel 1. Cells other than 0 and 1 are kept
// (they are empty) and named in a warning: the file looks damaged.
double QrnLoadFont();
// The glyph of the first character of c$ with its top-left cell at (x, y);
// a cell is charWidth / 6 by charHeight / 8 pixels (truncated). italic and
// underline act when exactly 1. A character of code 128 or more, which has
// no glyph, is a blank cell (only its underline is drawn).
double QrnDrawGlyph(const DynString& c, double x, double y, double charWidth, double charHeight, double italic,
                    double underline, double colour);
// Every character of the text, left to right; a shadow (any non-zero value)
// is the same text in black one pixel right and down, drawn first.
double QrnPrint(const DynString& text, double x, double y, double charWidth, double charHeight, double shadow,
                double italic, double underline, double colour);
