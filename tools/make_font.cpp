// Builds the game's font files from the pixel font's text picture:
//   PFont.bpa             the scalable font: 128 glyphs x 6 columns x 8 rows,
//                         one byte a cell (1 = set), glyph, then column, then row
//   smalfont.bmp          the start-up font picture (black is its transparent colour)
//   grafica/fa_giallo.png the game's bitmap font, yellow on transparent
// Usage: make_font <pixel_font.txt> <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/binary_file.h"
#include "tools/content/glyph_font.h"
#include "tools/content/picture.h"

namespace {

// Bitmap font pictures hold 16 x 8 cells; each glyph sits one pixel in from
// the cell's top-left corner so that its outline stays inside the cell.
constexpr int kCellWidth = 8, kCellHeight = 10;

Picture fontPicture(const GlyphFont& font, Rgba background, const TextStyle& style) {
  Picture pic(16 * kCellWidth, 8 * kCellHeight);
  pic.fill(0, 0, pic.width(), pic.height(), background);
  for (int code = 0; code < GlyphFont::kGlyphs; ++code) {
    const std::string text(1, char(code));
    drawText(pic, font, text, (code % 16) * kCellWidth + 1, (code / 16) * kCellHeight + 1, style);
  }
  return pic;
}

bool writeScalableFont(const GlyphFont& font, const std::string& path) {
  std::vector<unsigned char> bytes;
  for (int code = 0; code < GlyphFont::kGlyphs; ++code)
    for (int col = 0; col < GlyphFont::kColumns; ++col)
      for (int row = 0; row < GlyphFont::kRows; ++row) bytes.push_back(font.cell(code, col, row) ? 1 : 0);
  return writeBinaryFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_font <pixel_font.txt> <output folder>\n");
    return 2;
  }
  GlyphFont font;
  if (!font.load(argv[1])) return 1;
  const std::string out = argv[2];

  TextStyle start;
  start.colour = opaqueColour(0xF0F0F0);
  start.outline = opaqueColour(0x202838);
  TextStyle yellow;
  yellow.colour = opaqueColour(0xFFE040);
  yellow.lowerColour = opaqueColour(0xF0A020);
  yellow.outline = opaqueColour(0x402810);

  bool ok = writeScalableFont(font, out + "/PFont.bpa");
  // Start-up fonts are keyed on black, so the background is black and no
  // drawn pixel is.
  ok = writeBmp(fontPicture(font, opaqueColour(0x000000), start), out + "/smalfont.bmp") && ok;
  ok = writePng(fontPicture(font, Rgba{}, yellow), out + "/grafica/fa_giallo.png") && ok;
  return ok ? 0 : 1;
}
