// Every generated content file has the size, the cell layout and the
// transparency the game relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/runtime_picture.h"
#include "tools/content/glyph_font.h"
#include "tools/content/picture.h"

namespace {

std::string binPath(const std::string& name) { return std::string(VO2V_BIN_DIR) + "/" + name; }

std::vector<unsigned char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> readBytes(const std::string& name) { return readFile(binPath(name)); }

// Through the runtime's readers, with the game's transparent colour.
Picture picture(const std::string& name) {
  Picture pic;
  EXPECT_TRUE(ReadWithRuntime(binPath("grafica/" + name + ".png"), 0x8000ff, pic)) << name;
  return pic;
}

bool anyOpaque(const Picture& p, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (p.at(i, j).opaque()) return true;
  return false;
}

bool allOpaque(const Picture& p, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (!p.at(i, j).opaque()) return false;
  return true;
}

// The pixel as the hand-held's 16-bit textures store it.
unsigned rgb565(Rgba c) { return unsigned(c.r >> 3) << 11 | unsigned(c.g >> 2) << 5 | unsigned(c.b >> 3); }

struct PictureSize {
  const char* name;
  int width, height;
};

// Sizes: the sheets by their cell grids, the screens by where the game
// draws them.
const PictureSize kPictures[] = {
    {"7k_tiles", 6 * 24, 1 * 24},  {"7k_omino", 4 * 17, 6 * 17},  {"7k_verme", 3 * 24, 2 * 12},
    {"7k_mele", 6 * 12, 3 * 12},   {"7k_numeri02", 3 * 85, 2 * 85}, {"7k_numeri03", 3 * 85, 2 * 85},
    {"7k_numeri01", 40, 60},       {"7k_level", 160, 48},         {"7k_primascr", 320, 240},
    {"7k_pausa", 240, 160},        {"7k_punteggi", 320, 240},     {"7k_newrecord", 186, 88},
    {"7k_gameover", 320, 174},     {"7k_storia", 320, 240},       {"7k_menuscr", 320, 240},
    {"7k_initscr", 320, 240},      {"7k_fine", 320, 240},         {"fa_giallo", 128, 80},
};

TEST(ContentPictures, SizesAlphaAndKeyColours) {
  for (const PictureSize& size : kPictures) {
    SCOPED_TRACE(size.name);
    const Picture p = picture(size.name);
    EXPECT_EQ(p.width(), size.width);
    EXPECT_EQ(p.height(), size.height);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x) {
        const Rgba c = p.at(x, y);
        // Fully transparent or fully opaque, and no drawn pixel that a
        // colour key would take for transparent.
        ASSERT_TRUE(c.a == 0 || c.a == 255) << x << "," << y;
        if (!c.opaque()) continue;
        ASSERT_NE(rgb565(c), 0xF810u) << x << "," << y;
        ASSERT_NE(rgb565(c), 0xF81Fu) << x << "," << y;
      }
  }
}

TEST(ContentPictures, PlacedPicturesStayOnScreenAndClearOfTheKeyboard) {
  EXPECT_LE(40 + picture("7k_pausa").width(), 320);
  EXPECT_LE(20 + picture("7k_pausa").height(), 240);
  EXPECT_LE(67 + picture("7k_newrecord").width(), 320);
  EXPECT_LE(8 + picture("7k_newrecord").height(), 100);
  EXPECT_LE(33 + picture("7k_gameover").height(), 240);
  EXPECT_LE(30 + picture("7k_level").width(), 200);  // left of the level number at x 200
}

TEST(ContentPictures, BackgroundsAreOpaqueAndTheTitleLetsTheFireworkThrough) {
  for (const char* name : {"7k_initscr", "7k_fine", "7k_menuscr", "7k_punteggi", "7k_storia"})
    EXPECT_TRUE(allOpaque(picture(name), 0, 0, 320, 240)) << name;
  const Picture title = picture("7k_primascr");
  EXPECT_TRUE(anyOpaque(title, 0, 0, 320, 100));
  EXPECT_FALSE(allOpaque(title, 0, 120, 320, 60));
  EXPECT_FALSE(anyOpaque(title, 140, 130, 40, 30));
}

// Each drawn cell of a figure sheet holds a figure with transparent pixels
// all around it: the game's collisions are pixel-exact.
void expectFramedCells(const Picture& sheet, int cellW, int cellH, int first, int last) {
  const int columns = sheet.width() / cellW;
  for (int cell = first; cell <= last; ++cell) {
    SCOPED_TRACE(cell);
    const int x = (cell % columns) * cellW, y = (cell / columns) * cellH;
    EXPECT_TRUE(anyOpaque(sheet, x, y, cellW, cellH));
    EXPECT_FALSE(anyOpaque(sheet, x, y, cellW, 1));
    EXPECT_FALSE(anyOpaque(sheet, x, y, 1, cellH));
    EXPECT_FALSE(anyOpaque(sheet, x + cellW - 1, y, 1, cellH));
  }
}

TEST(ContentSheets, FiguresAndAnimationCells) {
  expectFramedCells(picture("7k_omino"), 17, 17, 0, 22);  // sprites 1..23
  expectFramedCells(picture("7k_verme"), 24, 12, 0, 5);
  const Picture items = picture("7k_mele");
  for (int cell = 0; cell < 18; ++cell) EXPECT_TRUE(anyOpaque(items, (cell % 6) * 12, (cell / 6) * 12, 12, 12)) << cell;
  // Walking left is walking right mirrored, crawling right is crawling left mirrored.
  const Picture hero = picture("7k_omino"), worm = picture("7k_verme");
  EXPECT_EQ(hero.crop(0, 0, 17, 17).mirrored().crop(0, 0, 17, 17).at(10, 6), hero.crop(0, 34, 17, 17).at(10, 6));
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 12; ++y) ASSERT_EQ(worm.at(x, y), worm.at(23 - x, 12 + y)) << x << "," << y;
  // The apple and key pictures move from cell to cell.
  int changes = 0;
  for (int cell = 1; cell < 18; ++cell)
    for (int y = 0; y < 12 && cell != 6; ++y)
      for (int x = 0; x < 12; ++x)
        if (items.at((cell % 6) * 12 + x, (cell / 6) * 12 + y) != items.at(((cell - 1) % 6) * 12 + x, ((cell - 1) / 6) * 12 + y)) {
          ++changes;
          y = 12;
          break;
        }
  EXPECT_EQ(changes, 16);
}

TEST(ContentSheets, TilesAreToldApart) {
  const Picture tiles = picture("7k_tiles");
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(allOpaque(tiles, 24 * k, 0, 24, 24)) << "solid tile " << k;
  EXPECT_FALSE(allOpaque(tiles, 3 * 24, 0, 24, 24));  // flowers
  EXPECT_FALSE(allOpaque(tiles, 4 * 24, 0, 24, 24));  // ladder
  EXPECT_TRUE(allOpaque(tiles, 5 * 24, 0, 24, 24));   // door
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b) EXPECT_NE(tiles.crop(24 * a, 0, 24, 24).at(12, 12), tiles.crop(24 * b, 0, 24, 24).at(12, 12));
}

TEST(ContentSheets, LevelNumbersFillTheFirstEightCells) {
  const Picture first = picture("7k_numeri02"), second = picture("7k_numeri03");
  for (int cell = 0; cell < 6; ++cell)
    EXPECT_TRUE(anyOpaque(first, (cell % 3) * 85, (cell / 3) * 85, 85, 85)) << cell;
  for (int cell = 0; cell < 2; ++cell)
    EXPECT_TRUE(anyOpaque(second, cell * 85, 0, 85, 85)) << cell;
}

GlyphFont sourceFont() {
  GlyphFont font;
  EXPECT_TRUE(font.load(std::string(VO2V_SOURCE_DIR) + "/tools/art/pixel_font.txt"));
  return font;
}

TEST(ContentFonts, ScalableFontHoldsTheSourceGlyphs) {
  const std::vector<unsigned char> bytes = readBytes("PFont.bpa");
  ASSERT_EQ(bytes.size(), 6144u);
  const GlyphFont font = sourceFont();
  int set = 0;
  for (int code = 0; code < 128; ++code)
    for (int col = 0; col < 6; ++col)
      for (int row = 0; row < 8; ++row) {
        const unsigned char b = bytes[size_t((code * 6 + col) * 8 + row)];
        ASSERT_EQ(b, font.cell(code, col, row) ? 1 : 0) << code << " " << col << " " << row;
        set += b;
      }
  // Printable characters have glyphs, control codes none.
  EXPECT_GT(set, 1000);
  for (int code = 0; code < 32; ++code)
    for (int i = 0; i < 48; ++i) ASSERT_EQ(bytes[size_t(code * 48 + i)], 0) << code;
  EXPECT_TRUE(font.cell('A', 0, 6));   // left leg of "A"
  EXPECT_FALSE(font.cell('A', 5, 0));  // the spacing column
}

// A font picture is 16 x 8 cells of 8 x 10 pixels, cell i for character i:
// the glyph one pixel in from the cell's corner, bright on a dark outline,
// the rest transparent.
void expectOneGlyphPerCell(const Picture& pic, const GlyphFont& font) {
  ASSERT_EQ(pic.width(), 128);
  ASSERT_EQ(pic.height(), 80);
  for (int code = 0; code < 128; ++code) {
    const int x = (code % 16) * 8, y = (code / 16) * 10;
    bool hasGlyph = false;
    for (int col = 0; col < 6; ++col) {
      for (int row = 0; row < 8; ++row) {
        hasGlyph = hasGlyph || font.cell(code, col, row);
        const Rgba c = pic.at(x + 1 + col, y + 1 + row);
        ASSERT_EQ(c.opaque() && c.r > 200, font.cell(code, col, row)) << code;
      }
    }
    EXPECT_EQ(anyOpaque(pic, x, y, 8, 10), hasGlyph) << code;
  }
}

TEST(ContentFonts, FontPicturesHoldOneGlyphPerCell) {
  const GlyphFont font = sourceFont();
  expectOneGlyphPerCell(picture("fa_giallo"), font);

  // The start-up font is a 24-bit BMP keyed on black: glyphs drawn in
  // anything but black on a black ground.
  const std::vector<unsigned char> bmp = readBytes("smalfont.bmp");
  ASSERT_GE(bmp.size(), 30u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp[14], 40);  // Windows info header
  EXPECT_EQ(bmp[28], 24);  // bits per pixel
  Picture start;
  ASSERT_TRUE(ReadWithRuntime(binPath("smalfont.bmp"), 0, start));
  expectOneGlyphPerCell(start, font);
}

TEST(ContentGameFiles, LevelFilesAndDefaultHighScores) {
  for (int level = 1; level <= 8; ++level) {
    const std::vector<unsigned char> bytes = readBytes("7k" + std::to_string(level) + ".lvl");
    ASSERT_EQ(bytes.size(), 130u) << level;
    for (unsigned char b : bytes) ASSERT_TRUE(b == 255 || b <= 5) << level;
  }
  // As made: a game played in the program's folder rewrites the one there.
  const std::vector<unsigned char> table = readFile(VO2V_AS_BUILT_DIR "/7k_pa.lvl");
  ASSERT_EQ(table.size(), 42u);
  const struct {
    unsigned level;
    const char* name;
    unsigned score;
  } expected[3] = {{1, "Tavik.....", 350}, {1, "Oryn......", 315}, {1, "Brema.....", 290}};
  for (size_t i = 0; i < 3; ++i) {
    const unsigned char* r = &table[14 * i];
    EXPECT_EQ(unsigned(r[0] | r[1] << 8), expected[i].level);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 2), 10), expected[i].name);
    EXPECT_EQ(unsigned(r[12] | r[13] << 8), expected[i].score);
  }
}

}  // namespace
