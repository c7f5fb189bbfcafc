/*
 * Reads a glyph text picture into one bitmask byte per glyph row, and paints strings from it as
 * blocks of scale x scale pixels. load alternates between '= code' header lines and exactly kRows
 * grid rows per glyph. drawText reads cells back through cell() and paints in three passes
 * (shadow, then outline, then glyph), so each later pass covers the earlier ones.
 */
#include "tools/content/glyph_font.h"

#include <cstdio>
#include <fstream>

bool GlyphFont::load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "%s: cannot open\n", path.c_str());
    return false;
  }
  rows_ = {};
  std::string line;
  // row == kRows means the parser is between glyphs; a header sets it to 0, so the next eight
  // lines are read as grid rows whatever they hold.
  int lineNo = 0, code = -1, row = kRows;
  while (std::getline(in, line)) {
    ++lineNo;
    if (row < kRows) {
      if (line.size() != size_t(kColumns) || line.find_first_not_of("#.") != std::string::npos) {
        fprintf(stderr, "%s:%d: expected %d cells of '#' or '.'\n", path.c_str(), lineNo, kColumns);
        return false;
      }
      for (int c = 0; c < kColumns; ++c) setCell(code, c, row, line[size_t(c)] == '#');
      ++row;
      continue;
    }
    // Blank and '#' lines are skipped only between glyphs, because inside a glyph '#' is a set
    // cell.
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != '=' || sscanf(line.c_str() + 1, "%d", &code) != 1 || code < 0 || code >= kGlyphs) {
      fprintf(stderr, "%s:%d: expected '= <code 0..127>'\n", path.c_str(), lineNo);
      return false;
    }
    row = 0;
  }
  if (row < kRows) {
    fprintf(stderr, "%s: glyph %d is cut short\n", path.c_str(), code);
    return false;
  }
  return true;
}

void GlyphFont::setCell(int code, int column, int row, bool on) {
  // Bit `column` of the row's byte holds the cell, so six columns fit in one byte.
  uint8_t& bits = rows_[size_t(code)][size_t(row)];
  bits = uint8_t(on ? bits | 1 << column : bits & ~(1 << column));
}

int textWidth(const std::string& text, int scale) {
  return int(text.size()) * GlyphFont::kColumns * scale;
}

int drawText(Picture& pic, const GlyphFont& font, const std::string& text, int x, int y,
             const TextStyle& style) {
  const int s = style.scale;
  auto forEachCell = [&](auto&& paint) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int code = static_cast<unsigned char>(text[i]);
      const int gx = x + int(i) * GlyphFont::kColumns * s;
      for (int row = 0; row < GlyphFont::kRows; ++row)
        for (int col = 0; col < GlyphFont::kColumns; ++col)
          if (font.cell(code, col, row)) paint(gx + col * s, y + row * s, row);
    }
  };
  // Outline and shadow grow with the scale, slower than the glyphs do.
  const int o = s >= 4 ? s / 4 : 1;
  if (style.shadow.opaque()) {
    // Scale 6 gives o = 1 and d = 3, so the shadow is the outline's square moved 3 pixels down and
    // right.
    const int d = o + (s >= 3 ? s / 3 : 1);
    forEachCell([&](int px, int py, int) { pic.fill(px + d - o, py + d - o, s + 2 * o, s + 2 * o, style.shadow); });
  }
  if (style.outline.opaque()) {
    forEachCell([&](int px, int py, int) { pic.fill(px - o, py - o, s + 2 * o, s + 2 * o, style.outline); });
  }
  forEachCell([&](int px, int py, int row) {
    // Rows 4..7 are the lower half of the 8-row glyph.
    const bool lower = style.lowerColour.opaque() && row >= 4;
    pic.fill(px, py, s, s, lower ? style.lowerColour : style.colour);
  });
  return textWidth(text, s);
}

void drawTextCentred(Picture& pic, const GlyphFont& font, const std::string& text, int centreX,
                     int y, const TextStyle& style) {
  drawText(pic, font, text, centreX - textWidth(text, style.scale) / 2, y, style);
}
