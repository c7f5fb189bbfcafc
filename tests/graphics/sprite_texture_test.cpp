/*
 * Tests SpriteTexture: conversion from RGBA pictures with their transparent rows, the placeholder,
 * clipped and stretched drawing, rotation, grabbing from the screen, refusal of oversized grabs,
 * transpose and copy, file loading and collisions. Before each test the fixture opens the display
 * and paints a known pattern, so every pixel a draw leaves alone must still equal Pattern(x, y).
 * ExpectedDraw and the stretching lambda model in software what the screen should hold, and
 * display::ExpectScreen compares every screen pixel with that model.
 */
#include "graphics/sprite_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "platform/upper_memory.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/open_display.h"

namespace {

using display::Pattern;
using display::Pixel;

constexpr uint16_t Key = 0xF810;  // the device's transparent colour 0x8000ff

// A w × h picture whose pixel (x, y) has a colour of its own; the pixels
// listed as holes are transparent (alpha 0).
void MakePicture(RgbaImage& image, int w, int h, std::initializer_list<std::pair<int, int>> holes = {}) {
    // A fatal assertion here returns only from MakePicture, not from the calling test.
    ASSERT_TRUE(image.resize(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.pixel(x, y);
            // Red grows with x, green with y and blue with x·y. For example, (4, 2) gives 72, 28
            // and 64. PictureColour repeats these casts, so the two must change together.
            p[0] = static_cast<uint8_t>(x * 16 + 8);
            p[1] = static_cast<uint8_t>(y * 12 + 4);
            p[2] = static_cast<uint8_t>(x * y * 8);
            p[3] = 255;
        }
    }
    // Only alpha marks a hole; its colour bytes keep the values set above.
    for (auto [x, y] : holes) image.pixel(x, y)[3] = 0;
}

uint16_t PictureColour(int x, int y) {
    return RgbToRgb565(static_cast<uint8_t>(x * 16 + 8), static_cast<uint8_t>(y * 12 + 4),
                       static_cast<uint8_t>(x * y * 8));
}

class SpriteTextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts from the same painted pattern, which the expected screens use as their
        // background.
        display::Open();
        display::PaintPattern();
    }
    // Builds `texture` from a w × h picture with holes.
    void build(SpriteTexture& texture, int w, int h, std::initializer_list<std::pair<int, int>> holes = {}) {
        RgbaImage image;
        MakePicture(image, w, h, holes);
        // No rectangle, so the whole picture is converted with 0x8000ff as the transparent colour.
        texture.fromImage(image, 0x8000ff, nullptr);
    }
};

TEST_F(SpriteTextureTest, FromImageConvertsPixelsAndRecordsTransparentRows) {
    SpriteTexture t;
    // The hole at (1, 1) becomes Key at index 1 * 5 + 1 = 6 and flags row 1 only.
    build(t, 5, 3, {{1, 1}});
    ASSERT_NE(t.pixels, nullptr);
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.colourKey, Key);
    EXPECT_EQ(t.hasKeyPixels, 1);
    EXPECT_EQ(t.pixels[1 * 5 + 1], Key);
    EXPECT_EQ(t.pixels[2 * 5 + 4], PictureColour(4, 2));
    EXPECT_EQ(std::vector<uint8_t>(t.rowHasKey, t.rowHasKey + 3), (std::vector<uint8_t>{0, 1, 0}));

    // Without transparent pixels the key becomes white.
    build(t, 2, 2);
    EXPECT_EQ(t.hasKeyPixels, 0);
    EXPECT_EQ(t.colourKey, 0xFFFF);

    // A rectangle reaching past the picture is cut at its edge.
    RgbaImage image;
    MakePicture(image, 6, 4);
    // The columns 2 to 9 are cut to 2..5 and the rows 1 to 7 to 1..3, which gives the 4 × 3 size
    // and the corner pixel (2, 1) checked below.
    ImageRect rect{2, 9, 1, 7};
    t.fromImage(image, 0, &rect);
    EXPECT_EQ(t.width, 4);
    EXPECT_EQ(t.height, 3);
    EXPECT_EQ(t.pixels[0], PictureColour(2, 1));
    // Index 2 * 4 + 3 is the last texel, picture pixel (5, 3), the far corner of the cut.
    EXPECT_EQ(t.pixels[2 * 4 + 3], PictureColour(5, 3));
}

TEST_F(SpriteTextureTest, PlaceholderIsBlueWithAWhiteCross) {
    SpriteTexture t;
    t.makePlaceholder();
    // Only the width is asserted; the indexing below treats rows as 14 texels long.
    ASSERT_EQ(t.width, 14);
    EXPECT_EQ(t.colourKey, 0xFFFF);
    EXPECT_EQ(t.hasKeyPixels, 0);
    EXPECT_EQ(t.pixels[0], 0x001F);
    // (4, 4), (5, 9) and (6, 9) lie on the white cross, while (0, 0) and (3, 3) are in the blue
    // background.
    EXPECT_EQ(t.pixels[4 * 14 + 4], 0xFFFF);
    EXPECT_EQ(t.pixels[9 * 14 + 5], 0xFFFF);
    EXPECT_EQ(t.pixels[9 * 14 + 6], 0xFFFF);
    EXPECT_EQ(t.pixels[3 * 14 + 3], 0x001F);
}

// The screen after draw(x, y, sx0, sy0, sx1, sy1) of t onto the pattern, with
// `blended(dst, src)` the pixel a plot gives.
uint16_t ExpectedDraw(const SpriteTexture& t, int x, int y, int sx0, int sy0, int sx1, int sy1, int px, int py) {
    const Vo2vScreen& s = ScreenInstance;
    uint16_t background = Pattern(px, py);
    // Pixels outside the viewport are never touched, whatever the texture covers.
    if (px < s.viewX || px >= s.viewX + s.viewW || py < s.viewY || py >= s.viewY + s.viewH) return background;
    // The position (x, y) is relative to the viewport and shows source texel (sx0, sy0). For
    // example, with viewX 0, x 11 and sx0 1, screen column 11 shows texel column 1.
    int u = px - s.viewX - x + sx0, v = py - s.viewY - y + sy0;
    // The source window ends at sx1 or sy1 or at the texture's edge, whichever comes first, so 100
    // as the end means the whole texture.
    if (u < sx0 || u >= std::min(sx1, t.width) || v < sy0 || v >= std::min(sy1, t.height)) return background;
    uint16_t texel = t.pixels[v * t.width + u];
    // Key texels are left out only when the texture records transparent pixels.
    if (t.hasKeyPixels && texel == t.colourKey) return background;
    uint16_t result = background;
    // Blending through the screen's own plot makes the model follow the blend set for the case.
    ScreenInstance.plot(&result, texel);
    return result;
}

TEST_F(SpriteTextureTest, DrawClipsToTheViewportOnTheBlitterAndInSoftware) {
    SpriteTexture keyed, plain;
    build(keyed, 7, 5, {{0, 1}, {3, 3}, {6, 4}});  // odd width: odd rows start at odd word halves
    build(plain, 9, 4);
    struct Case {
        int vx, vy, vw, vh, x, y, sx0, sy0, sx1, sy1;
    } cases[] = {
        {0, 0, 320, 240, 10, 20, 0, 0, 100, 100},   // whole texture
        {0, 0, 320, 240, 11, 3, 1, 1, 6, 4},        // part, odd source corner
        {0, 0, 320, 240, -3, -2, 0, 0, 100, 100},   // left and top edges cut
        {0, 0, 320, 240, 316, 237, 0, 0, 100, 100}, // right and bottom edges cut
        {50, 40, 21, 13, -2, 9, 2, 1, 7, 5},        // viewport offset, cut on three sides
        {50, 40, 21, 13, 25, 0, 0, 0, 9, 9},        // wholly right of the viewport
        {0, 0, 320, 240, 5, 5, 3, 1, 3, 5},         // no columns
    };
    // Every case is drawn with both blend settings and both textures.
    for (int blend : {0, -100}) {
        for (const SpriteTexture* t : {&keyed, &plain}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "blend " << blend << ", width " << t->width << ", at " << c.x
                                                << "," << c.y << " from " << c.sx0 << "," << c.sy0);
                // Each case starts again from the pattern and sets its own viewport, so earlier
                // draws do not leak into the next comparison.
                display::PaintPattern();
                display::SetViewport(c.vx, c.vy, c.vw, c.vh);
                ScreenInstance.setBlend(blend);
                t->draw(c.x, c.y, c.sx0, c.sy0, c.sx1, c.sy1);
                display::ExpectScreen([&](int px, int py) {
                    return ExpectedDraw(*t, c.x, c.y, c.sx0, c.sy0, c.sx1, c.sy1, px, py);
                });
            }
        }
    }
}

TEST_F(SpriteTextureTest, StretchingRepeatsOrSkipsWholeTexels) {
    SpriteTexture t;
    build(t, 4, 2, {{1, 0}});
    struct Case {
        int vx, vy, vw, vh, x0, y0, x1, y1;
    } cases[] = {
        {0, 0, 320, 240, 10, 10, 18, 14},   // twice as large
        {0, 0, 320, 240, 18, 14, 10, 10},   // corners in either order
        {0, 0, 320, 240, 10, 10, 12, 11},   // half as large
        {0, 0, 320, 240, -4, -2, 4, 2},     // cut at the screen's corner
        {30, 30, 10, 10, 6, 7, 14, 11},     // cut at the viewport's far edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1);
        display::PaintPattern();
        display::SetViewport(c.vx, c.vy, c.vw, c.vh);
        t.drawStretched(c.x0, c.y0, c.x1, c.y1);
        // Either corner order gives the same rectangle: its left and top are the smaller
        // coordinates and its size is the absolute difference.
        int left = std::min(c.x0, c.x1), top = std::min(c.y0, c.y1);
        int w = std::abs(c.x1 - c.x0), h = std::abs(c.y1 - c.y0);
        display::ExpectScreen([&](int px, int py) {
            int c0 = px - c.vx - left, r0 = py - c.vy - top;
            bool inView = px >= c.vx && px < c.vx + c.vw && py >= c.vy && py < c.vy + c.vh;
            if (!inView || c0 < 0 || c0 >= w || r0 < 0 || r0 >= h) return Pattern(px, py);
            // The texel is picked by integer scaling. Twice as large (w 8, width 4) maps screen
            // column 5 to texel column 5 * 4 / 8 = 2. Half as large (w 2) shows texel columns 0
            // and 2.
            uint16_t texel = t.pixels[(r0 * t.height / h) * t.width + c0 * t.width / w];
            // The texture has a hole at (1, 0), so Key texels must show the pattern.
            return texel == Key ? Pattern(px, py) : texel;
        });
    }

    // With a blend, a texture without transparent pixels leaves out white.
    SpriteTexture white;
    RgbaImage image;
    MakePicture(image, 2, 1);
    // All four bytes set to 255 make pixel 1 opaque white, so the texture has no holes and white
    // becomes its key.
    std::memset(image.pixel(1, 0), 255, 4);
    white.fromImage(image, 0x8000ff, nullptr);
    display::PaintPattern();
    display::SetViewport(0, 0, 320, 240);
    ScreenInstance.setBlend(-255);
    // Stretched to 4 × 1, screen columns 0 and 1 show texel 0, and columns 2 and 3 show the white
    // texel 1.
    white.drawStretched(0, 0, 4, 1);
    uint16_t blended = Pattern(1, 0);
    ScreenInstance.plot(&blended, white.pixels[0]);
    EXPECT_EQ(Pixel(1, 0), blended);
    // The white texel is left out under the blend, so column 2 keeps the pattern.
    EXPECT_EQ(Pixel(2, 0), Pattern(2, 0));
}

TEST_F(SpriteTextureTest, RotationTurnsAboutTheCentreWithAnyAngle) {
    SpriteTexture t, out;
    build(t, 10, 10);
    t.rotated(0.0f, out);
    // A 10 × 10 picture turns into 14 × 14, which leaves a margin of 2 on each side. The margin is
    // filled with the key, so corners and rows 0 and 7 are flagged even at angle 0.
    ASSERT_EQ(out.width, 14);
    ASSERT_EQ(out.height, 14);
    EXPECT_EQ(out.hasKeyPixels, 1);
    EXPECT_EQ(out.colourKey, t.colourKey);
    for (auto [i, j] : {std::pair{0, 0}, {13, 0}, {0, 13}, {13, 13}}) EXPECT_EQ(out.pixels[j * 14 + i], t.colourKey);
    EXPECT_EQ(out.rowHasKey[0], 1);
    EXPECT_EQ(out.rowHasKey[7], 1);
    EXPECT_EQ(out.pixels[7 * 14 + 9], t.pixels[5 * 10 + 7]);  // unturned: shifted by the margin

    // A quarter turn: out pixel (i, j) shows (12 - j, i - 2).
    t.rotated(90.0f, out);
    // With i = 4 and j = 3, the mapping gives (12 - 3, 4 - 2) = (9, 2); with i = j = 11 it gives
    // (1, 9).
    EXPECT_EQ(out.pixels[3 * 14 + 4], t.pixels[2 * 10 + 9]);
    EXPECT_EQ(out.pixels[11 * 14 + 11], t.pixels[9 * 10 + 1]);

    // Huge angles end; whole turns and non-finite angles give the unturned
    // picture.
    SpriteTexture again;
    for (float angle : {3.6e9f, 1e30f, -1e30f}) {
        t.rotated(angle, again);
        // These angles only have to return with the usual 14 × 14 size; their pixels are not
        // compared.
        EXPECT_EQ(again.width, 14);
    }
    for (float angle : {360.0f, 720.0f, -360.0f, std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        SCOPED_TRACE(angle);
        // The unturned result is rebuilt each time as the reference for the angle under test.
        t.rotated(0.0f, out);
        t.rotated(angle, again);
        ASSERT_EQ(again.width, 14);
        EXPECT_EQ(std::vector<uint16_t>(again.pixels, again.pixels + 196),
                  std::vector<uint16_t>(out.pixels, out.pixels + 196));
    }
    // 405° must give the same pixels as 45°, so the angle is reduced by whole turns.
    t.rotated(405.0f, out);
    t.rotated(45.0f, again);
    EXPECT_EQ(std::vector<uint16_t>(again.pixels, again.pixels + 196), std::vector<uint16_t>(out.pixels, out.pixels + 196));
}

TEST_F(SpriteTextureTest, GrabTakesTheViewportAndMarksWhatLiesOutside) {
    display::SetViewport(20, 10, 100, 50);
    // Screen coordinates: (25, 12) is viewport pixel (5, 2), where the first grab begins.
    Pixel(25, 12) = ColourToRgb565(0x8000ff);
    SpriteTexture t;
    // The end corner is exclusive: (5, 2) to (8, 6) gives 3 × 4 texels, and only row 0 holds the
    // key pixel.
    t.grabRect(5, 2, 8, 6, 0x8000ff);  // inside, holds one key pixel
    ASSERT_EQ(t.width, 3);
    ASSERT_EQ(t.height, 4);
    EXPECT_EQ(t.hasKeyPixels, 1);
    EXPECT_EQ(t.pixels[0], Key);
    EXPECT_EQ(t.pixels[1], Pattern(26, 12));
    EXPECT_EQ(std::vector<uint8_t>(t.rowHasKey, t.rowHasKey + 4), (std::vector<uint8_t>{1, 0, 0, 0}));

    t.grabRect(8, 6, 5, 2, 0x8000ff);  // corners swapped: still from (8, 6)
    EXPECT_EQ(t.pixels[0], Pattern(28, 16));
    // This area holds no key pixel, so the key falls back to white.
    EXPECT_EQ(t.colourKey, 0xFFFF);
    EXPECT_EQ(t.hasKeyPixels, 0);

    // With a viewport of 100 × 50, columns -2 and -1 and rows 50 and 51 lie outside it. Those
    // texels become the key, which flags every row.
    t.grabRect(-2, 48, 3, 52, 0x8000ff);  // sticks out left and below
    ASSERT_EQ(t.width, 5);
    EXPECT_EQ(t.hasKeyPixels, 1);
    EXPECT_EQ(std::vector<uint8_t>(t.rowHasKey, t.rowHasKey + 4), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_EQ(t.pixels[0], Key);
    // Texel 2 is viewport column 0, row 48, which is screen (20, 58). Index 1 * 5 + 4 is column 2,
    // row 49, which is screen (22, 59). Row 2 is viewport row 50, outside the viewport, so it
    // holds Key.
    EXPECT_EQ(t.pixels[2], Pattern(20, 58));
    EXPECT_EQ(t.pixels[1 * 5 + 4], Pattern(22, 59));
    EXPECT_EQ(t.pixels[2 * 5 + 4], Key);

    // With key colour 0, outside texels are 0. Indices 0..9 are x -10..-1, index 10 is viewport
    // column 0 and index 110 is column 100, just past the viewport.
    t.grabRect(-10, 0, 200, 3, 0);  // sticks out on both sides
    EXPECT_EQ(t.pixels[9], 0);
    EXPECT_EQ(t.pixels[10], Pattern(20, 10));
    EXPECT_EQ(t.pixels[109], Pattern(119, 10));
    EXPECT_EQ(t.pixels[110], 0);

    // Columns 100..109 all lie past the 100-wide viewport. The texture keeps its 10 × 5 size with
    // no pixels; copying it and drawing the copy must still work.
    t.grabRect(100, 0, 110, 5, 0);  // wholly outside: a size, no pixels
    EXPECT_EQ(t.width, 10);
    EXPECT_EQ(t.pixels, nullptr);
    SpriteTexture copy;
    copy = t;
    EXPECT_EQ(copy.width, 10);
    EXPECT_EQ(copy.pixels, nullptr);
    copy.draw(0, 0, 0, 0, 10, 5);
}

TEST_F(SpriteTextureTest, SizesUpperMemoryCannotHoldAreRefused) {
    SpriteTexture t;
    // The texture holds pixels before each refused grab, so the test also shows that a refusal
    // empties it.
    build(t, 3, 3);
    // 65536 × 32769 × 2 bytes wraps to 128 KB in 32 bits.
    for (auto [w, h] : {std::pair{65536, 32769}, {5000, 5000}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        testing::internal::CaptureStdout();
        // 5000 × 5000 texels take 50,000,000 bytes, which the test expects upper memory to refuse.
        t.grabRect(0, 0, w, h, 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Out of memory\n"), std::string::npos);
        EXPECT_EQ(t.pixels, nullptr);
        EXPECT_EQ(t.width, 0);
    }
}

TEST_F(SpriteTextureTest, GrabsWithoutAreaLeaveTheTextureEmptyAndSayNothing) {
    SpriteTexture t;
    // Widths of 0 and -3 and heights of 0: each area is empty.
    for (auto [x1, y1] : {std::pair{4, 0}, {0, 4}, {0, 0}, {-3, 0}}) {
        SCOPED_TRACE(testing::Message() << x1 << "," << y1);
        build(t, 3, 3);
        testing::internal::CaptureStdout();
        t.grabRect(0, 0, x1, y1, 0x8000ff);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(t.pixels, nullptr);
        EXPECT_EQ(t.rowHasKey, nullptr);
        EXPECT_EQ(t.width, 0);
        EXPECT_EQ(t.height, 0);
        EXPECT_EQ(t.colourKey, Key);
    }
}

TEST_F(SpriteTextureTest, GrabScreenAndBackgroundCopyTheWholeScreen) {
    // The small viewport stays set, yet the grab takes the whole 320 × 240 screen.
    display::SetViewport(10, 10, 5, 5);
    SpriteTexture screen;
    screen.grabScreen();
    ASSERT_EQ(screen.width, 320);
    ASSERT_EQ(screen.height, 240);
    EXPECT_EQ(screen.pixels[239 * 320 + 319], Pattern(319, 239));

    SpriteTexture big;
    RgbaImage image;
    MakePicture(image, 330, 250);
    big.fromImage(image, 0, nullptr);
    // The 330 × 250 picture covers the entire screen from its top-left corner despite the 5 × 5
    // viewport; the part past the screen's edge is not shown.
    big.drawBackground();
    display::ExpectScreen([](int x, int y) { return PictureColour(x, y); });
}

TEST_F(SpriteTextureTest, TransposeAndCopyKeepPixelsAndRowFlags) {
    SpriteTexture t;
    build(t, 3, 2, {{2, 0}});
    t.transpose();
    ASSERT_EQ(t.width, 2);
    ASSERT_EQ(t.height, 3);
    // Transposed texel (x, y) is original (y, x): new (0, 1) is old (1, 0) and new (1, 2) is old
    // (2, 1). The hole in old column 2 therefore flags new row 2.
    EXPECT_EQ(t.pixels[1 * 2 + 0], PictureColour(1, 0));
    EXPECT_EQ(t.pixels[2 * 2 + 1], PictureColour(2, 1));
    EXPECT_EQ(std::vector<uint8_t>(t.rowHasKey, t.rowHasKey + 3), (std::vector<uint8_t>{0, 0, 1}));

    SpriteTexture copy;
    copy = t;
    // Copying allocates its own buffers and keeps the row flags and the key state.
    ASSERT_NE(copy.pixels, t.pixels);
    ASSERT_NE(copy.rowHasKey, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(copy.pixels, copy.pixels + 6), std::vector<uint16_t>(t.pixels, t.pixels + 6));
    EXPECT_EQ(std::vector<uint8_t>(copy.rowHasKey, copy.rowHasKey + 3), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(copy.hasKeyPixels, 1);
    // Assigning an empty texture releases both buffers and leaves them null.
    copy = SpriteTexture();
    EXPECT_EQ(copy.pixels, nullptr);
    EXPECT_EQ(copy.rowHasKey, nullptr);
}

TEST_F(SpriteTextureTest, LoadFileReadsBmpOrElsePng) {
    fixtures::ScratchFolder folder;
    std::string png = folder.file("a.png");
    fixtures::PngLayout layout;
    layout.width = 2;
    layout.height = 1;
    // One row of two RGB pixels: the first is the key colour and the second is opaque (10, 20,
    // 30).
    layout.rows = {{255, 0, 128, 10, 20, 30}};
    ASSERT_TRUE(fixtures::WritePngFile(png, layout));
    SpriteTexture t;
    t.loadFile(png.c_str(), 0x8000ff);
    ASSERT_EQ(t.width, 2);
    EXPECT_EQ(t.pixels[0], Key);
    EXPECT_EQ(t.pixels[1], RgbToRgb565(10, 20, 30));
    // A missing file leaves the texture without pixels rather than keeping the earlier load.
    t.loadFile(folder.file("missing.png").c_str(), 0x8000ff);
    EXPECT_EQ(t.pixels, nullptr);
}

// Collisions: textures of 4 × 4 pixels, keyed ones with the left half
// transparent.
class CollisionTest : public SpriteTextureTest {
protected:
    void SetUp() override {
        SpriteTextureTest::SetUp();
        build(keyed, 4, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}});
        build(plain, 4, 4);
    }
    SpriteTexture keyed, plain, empty;
};

TEST_F(CollisionTest, WholeTextures) {
    EXPECT_EQ(plain.collides(0, 0, plain, 3, 3), 1);
    // Edges that only touch still count as a collision for opaque textures; a gap of one column
    // does not.
    EXPECT_EQ(plain.collides(0, 0, plain, 4, 0), 1);  // touching edges, no transparency
    EXPECT_EQ(plain.collides(0, 0, plain, 5, 0), 0);
    // Keyed's opaque columns 2 and 3 sit at x 2..3, while the other's start at 6.
    EXPECT_EQ(keyed.collides(0, 0, keyed, 4, 0), 0);  // touching, with transparency
    EXPECT_EQ(keyed.collides(0, 0, plain, 2, 0), 1);  // opaque half over plain
    EXPECT_EQ(keyed.collides(0, 0, keyed, 2, 0), 0);  // opaque half over transparent half
    // Keyed's opaque columns 2..3 meet the other's opaque columns 3..4 at (3, 3).
    EXPECT_EQ(keyed.collides(0, 0, keyed, 1, 3), 1);
    EXPECT_EQ(plain.collides(0, 0, keyed, 2, 0), 0);  // only keyed's transparent half overlaps
    EXPECT_EQ(plain.collides(0, 0, keyed, 1, 0), 1);
    // A texture without transparency counts its white pixels as transparent
    // when tested as the other of a keyed texture.
    SpriteTexture white;
    RgbaImage image;
    ASSERT_TRUE(image.resize(4, 4));
    std::memset(image.data, 255, 64);
    white.fromImage(image, 0, nullptr);
    // White counts as transparent only in the other texture; as the first texture, its white
    // pixels are solid.
    EXPECT_EQ(keyed.collides(0, 0, white, 0, 0), 0);
    EXPECT_EQ(white.collides(0, 0, keyed, 0, 0), 1);
    // Empty textures never collide.
    EXPECT_EQ(empty.collides(0, 0, plain, 0, 0), 0);
    EXPECT_EQ(plain.collides(0, 0, empty, 0, 0), 0);
}

TEST_F(CollisionTest, CellsAreCutToTheTexture) {
    // The cell (2, 0, 2, 4) of keyed is its opaque half.
    EXPECT_EQ(keyed.collidesFrame(10, 0, 2, 0, 2, 4, plain, 11, 3, 0, 0, 4, 4), 1);
    EXPECT_EQ(keyed.collidesFrame(10, 0, 0, 0, 2, 4, plain, 10, 0, 0, 0, 4, 4), 0);
    // Cells past the picture or partly past it: only real pixels count.
    EXPECT_EQ(plain.collidesFrame(0, 0, 4, 0, 4, 4, plain, 0, 0, 0, 0, 4, 4), 0);
    EXPECT_EQ(plain.collidesFrame(0, 0, 0, 8, 4, 4, plain, 0, 0, 0, 0, 4, 4), 0);
    // The cell (2, 2, 4, 4) keeps only texels 2..3, so it spans 0..1 on the screen, which plain at
    // (3, 3) misses and plain at (1, 1) overlaps.
    EXPECT_EQ(plain.collidesFrame(0, 0, 2, 2, 4, 4, plain, 3, 3, 0, 0, 4, 4), 0);  // cut to 2 × 2 at 0, 0
    EXPECT_EQ(plain.collidesFrame(0, 0, 2, 2, 4, 4, plain, 1, 1, 0, 0, 4, 4), 1);
    EXPECT_EQ(keyed.collidesFrame(0, 0, -2, 0, 4, 4, plain, 2, 0, 0, 0, 4, 4), 0);  // cut to keyed's left half
    EXPECT_EQ(empty.collidesFrame(0, 0, 0, 0, 4, 4, plain, 0, 0, 0, 0, 4, 4), 0);
}

TEST_F(CollisionTest, ThePixelTestReachesBothEndsOfThePlane) {
    constexpr int32_t Max = INT32_MAX, Min = INT32_MIN;
    // The textures sit at the top of the int32 range, so their far edges land on INT32_MAX. The
    // area Max - 3..Max covers keyed columns 0..2, which includes opaque column 2.
    EXPECT_EQ(keyed.overlaps(Max - 3, 0, plain, Max - 3, 0, Max - 3, Max, 0, 4), 1);  // keyed's column 2
    // Max - 3..Max - 2 covers keyed column 0 only, which is transparent.
    EXPECT_EQ(keyed.overlaps(Max - 3, 0, plain, Max - 3, 0, Max - 3, Max - 2, 0, 4), 0);
    EXPECT_EQ(keyed.overlaps(Max, Max, plain, Max, Max, Max, Max, Max, Max), 0);  // nothing to look at
    // At INT32_MIN, the area Min..Min + 4 covers all of keyed, including its opaque half.
    EXPECT_EQ(keyed.overlaps(Min, Min, plain, Min, Min, Min, Min + 4, Min, Min + 4), 1);
}

}  // namespace
