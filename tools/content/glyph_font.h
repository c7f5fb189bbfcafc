#pragma once
// The game's pixel font: 128 glyphs of 6 columns x 8 rows, read from its text
// picture, and text drawn with it into pictures at any whole scale.
#include <array>
#include <cstdint>
#include <string>

#include "tools/content/picture.h"

class GlyphFont {
 public:
  static constexpr int kGlyphs = 128, kColumns = 6, kRows = 8;

  // Reads the text picture; false with a message on stderr (naming the line)
  // when it is malformed.
  bool load(const std::string& path);
  bool cell(int code, int column, int row) const {
    return code >= 0 && code < kGlyphs && column >= 0 && column < kColumns && row >= 0 &&
           row < kRows && (rows_[size_t(code)][size_t(row)] >> column & 1);
  }
  void setCell(int code, int column, int row, bool on);

 private:
  std::array<std::array<uint8_t, kRows>, kGlyphs> rows_{};
};

struct TextStyle {
  int scale = 1;           // pixels per glyph cell, both ways
  Rgba colour{};
  Rgba outline{};          // drawn around the glyph cells when opaque
  Rgba shadow{};           // drawn one cell down and right when opaque
  Rgba lowerColour{};      // when opaque, the lower half of each glyph takes it
};

// Draws `text` with its top-left corner at (x, y); each character advances
// 6 * scale pixels. Returns the width drawn.
int drawText(Picture& pic, const GlyphFont& font, const std::string& text, int x, int y,
             const TextStyle& style);
int textWidth(const std::string& text, int scale);
// Draws `text` centred on column `centreX`.
void drawTextCentred(Picture& pic, const GlyphFont& font, const std::string& text, int centreX,
                     int y, const TextStyle& style);
