/*
 * These tests cover the bitmap font: how fromImage cuts a picture into a grid of 16 glyph columns,
 * how it refuses pictures too small for their cells, how loadFile keys the font colour, and how
 * drawText puts the built-in font on the display. Each test opens the display and paints a known
 * pattern first. That way any pixel a drawing should leave alone can be checked against Pattern.
 * CellPicture writes its cell and place into every pixel, so a glyph's first and last pixels show
 * where the font cut it from.
 */
#include "graphics/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/default_font.h"
#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/open_display.h"

namespace {

using display::Pattern;
using display::Pixel;

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        display::Open();
        display::PaintPattern();
    }
    // One font serves every case of a test, so each fromImage or loadFile must fully replace what
    // the case before left in it.
    BitmapFont font;
};

// A font picture whose every pixel tells its cell: red = cell column,
// green = cell row, blue = position inside the cell.
void CellPicture(RgbaImage& image, int w, int h, int cellW, int cellH) {
    // An ASSERT failing here returns from CellPicture only; the calling test goes on with whatever
    // the image holds.
    ASSERT_TRUE(image.resize(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixel(x, y);
            // Red and blue move in steps of 8 and green in steps of 4. These are the smallest
            // steps that the 5-bit red and blue and 6-bit green of RGB565 keep exactly, so the
            // expected glyph pixels can be built with RgbToRgb565.
            p[0] = static_cast<uint8_t>((x / cellW) * 8);
            p[1] = static_cast<uint8_t>((y / cellH) * 4);
            p[2] = static_cast<uint8_t>(((x % cellW) + (y % cellH)) * 8);
            p[3] = 255;
        }
    }
}

TEST_F(BitmapFontTest, CellLayoutFollowsThePictureShape) {
    struct Case {
        int w, h, glyphs, cellW, cellH;
    } cases[] = {{256, 128, 128, 16, 16}, {128, 256, 256, 8, 16}, {100, 60, 128, 6, 7}, {16, 8, 128, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        RgbaImage image;
        CellPicture(image, c.w, c.h, c.cellW, c.cellH);
        ASSERT_EQ(font.fromImage(image), 1);
        EXPECT_EQ(font.glyphCount, c.glyphs);
        EXPECT_EQ(font.charWidth, c.cellW);
        EXPECT_EQ(font.charHeight, c.cellH);
        for (int i : {0, 17, c.glyphs - 1}) {
            const SpriteTexture& g = font.glyphs[i];
            ASSERT_EQ(g.width, c.cellW) << i;
            ASSERT_EQ(g.height, c.cellH) << i;
            // Glyph i comes from column i % 16 and row i / 16. Its last pixel sits at (cellW - 1,
            // cellH - 1) inside the cell, so its blue is (cellW + cellH - 2) * 8.
            uint8_t column = static_cast<uint8_t>((i % 16) * 8), row = static_cast<uint8_t>((i / 16) * 4);
            EXPECT_EQ(g.pixels[0], RgbToRgb565(column, row, 0)) << i;
            EXPECT_EQ(g.pixels[c.cellW * c.cellH - 1],
                      RgbToRgb565(column, row, static_cast<uint8_t>((c.cellW + c.cellH - 2) * 8)))
                << i;
            EXPECT_EQ(g.colourKey, 0xFFFF) << i;  // no transparent pixel
        }
    }
}

TEST_F(BitmapFontTest, PicturesTooSmallForTheirCellsAreRefused) {
    // Each size is one pixel short of the 16 × 8 grid, or of 8 × 16 when tall with 16 rows. A
    // refused picture also empties the font, clearing what the case before left.
    for (auto [w, h] : {std::pair{15, 8}, {16, 7}, {8, 15}, {1, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        RgbaImage image;
        CellPicture(image, w, h, 1, 1);
        EXPECT_EQ(font.fromImage(image), 0);
        EXPECT_EQ(font.charWidth, 0);
        EXPECT_EQ(font.glyphs[0].pixels, nullptr);
    }
    fixtures::ScratchFolder folder;
    EXPECT_EQ(font.loadFile(folder.file("missing.png").c_str(), 0), 0);
}

TEST_F(BitmapFontTest, LoadFileKeysTheFontColour) {
    fixtures::ScratchFolder folder;
    std::string path = folder.file("font.png");
    fixtures::PngLayout layout;
    layout.width = 32;
    layout.height = 16;
    for (int y = 0; y < 16; ++y) {
        std::vector<uint8_t> row;
        // Each row holds 32 RGB triples, red 200 on the diagonal x == y and black elsewhere.
        for (int x = 0; x < 32; ++x) row.insert(row.end(), {static_cast<uint8_t>(x == y ? 200 : 0), 0, 0});
        layout.rows.push_back(row);
    }
    ASSERT_TRUE(fixtures::WritePngFile(path, layout));
    ASSERT_EQ(font.loadFile(path.c_str(), 0), 1);
    EXPECT_EQ(font.charWidth, 2);
    EXPECT_EQ(font.charHeight, 2);
    const SpriteTexture& g = font.glyphs[0];  // pixels (0, 0) red, the rest black: transparent
    // Black comes out as 0, which equals colourKey, and the glyph is marked as having such pixels.
    EXPECT_EQ(g.hasKeyPixels, 1);
    EXPECT_EQ(g.colourKey, 0);
    EXPECT_EQ(g.pixels[0], RgbToRgb565(200, 0, 0));
    EXPECT_EQ(g.pixels[1], 0);
}

TEST_F(BitmapFontTest, BuiltInLetterAIsWhiteWithADarkOutline) {
    RgbaImage image;
    image.buildDefaultFont();
    // 128 × 64 splits into 16 × 8 cells of 8 × 8, giving the counts checked below.
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 64);
    ASSERT_EQ(font.fromImage(image), 1);
    EXPECT_EQ(font.glyphCount, 128);
    EXPECT_EQ(font.charWidth, 8);
    EXPECT_EQ(font.charHeight, 8);

    // "A" in a 7 × 8 area of its cell: # glyph, o outline, . transparent.
    const char* cell[8] = {
        "..ooo..",
        ".o###o.",
        ".o#o#o.",
        ".o###o.",
        ".o#o#o.",
        ".o#o#o.",
        "..o.o..",
        ".......",
    };
    ScreenInstance.setBlend(0);
    font.drawText("A", 20, 30);
    display::ExpectScreen([&](int x, int y) {
        // The pixel's offset inside the glyph's 7 × 8 area; anything outside it must keep the
        // pattern.
        int k = x - 20, j = y - 30;
        char c = k >= 0 && k < 7 && j >= 0 && j < 8 ? cell[j][k] : '.';
        return c == '#' ? 0xFFFF : c == 'o' ? RgbToRgb565(8, 8, 8) : Pattern(x, y);
    });

    // Byte 193 wraps to glyph 65; the blank and characters 0..31 draw
    // nothing; each character advances by 8.
    display::PaintPattern();
    font.drawText("\xC1 \x01", 100, 100);
    // (103, 101) is column 3 of row 1 in the grid of "A", a glyph pixel, so the wrapped byte drew
    // an "A".
    EXPECT_EQ(Pixel(103, 101), 0xFFFF);
    // x from 108 to 123 spans the blank's cell and the cell of character 1, each 8 wide.
    for (int x = 108; x < 124; ++x) {
        for (int y = 100; y < 108; ++y) EXPECT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
    }
    display::PaintPattern();
    font.drawText("", 0, 0);
    display::ExpectScreen(Pattern);
    // The built-in bits are indexed from the blank, so "A" sits at 'A' - 32.
    EXPECT_EQ(DefaultFontBits['A' - 32], 0x00A5394Eu);
}

}  // namespace
