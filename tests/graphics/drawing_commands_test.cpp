// The 2D drawing commands, each checked in a shown frame against the
// pixels it should give.
#include "graphics/drawing_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graphics/default_font.h"
#include "graphics/rgb565.h"
#include "tests/graphics/test_pictures.h"

namespace {

using pictures::Canvas;
using pictures::Distinct;
using started::ExpectFrame;
using started::ShowFrame;
using started::Width;

// Quadrants of a 2s × 2s picture.
uint16_t Quadrants(int x, int y, int s) {
    static const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // top-left, top-right, bottom-left, bottom-right
    return colours[(x >= s ? 1 : 0) + (y >= s ? 2 : 0)];
}

class DrawingCommands : public started::StartedRuntime {
protected:
    // Writes a PNG and loads it into the sprite.
    void load(int sprite, int w, int h, const pictures::Colour& colour, const pictures::Hole& hole = nullptr) {
        const std::string path = folder.file("sprite" + std::to_string(sprite) + ".png");
        pictures::WritePng(path, w, h, colour, hole);
        LOADSPRITE(path.c_str(), sprite);
        double sw, sh;
        GETSPRITESIZE(sprite, sw, sh);
        ASSERT_EQ(sw, w);
        ASSERT_EQ(sh, h);
    }
    uint16_t shownAt(const started::Frame& frame, int x, int y) { return frame[y * Width + x]; }
    fixtures::ScratchFolder folder;
};

const auto SpriteHole = [](int x, int y) { return (x + y) % 4 == 0; };

TEST_F(DrawingCommands, SpritesAreClippedAtEveryEdgeKeyedOrNot) {
    load(1, 9, 7, Distinct, SpriteHole);
    load(2, 9, 7, Distinct);
    Canvas canvas;
    const int places[][2] = {{-4, -3}, {315, -3}, {-4, 236}, {315, 236}, {100, 100}, {-20, 50}, {400, 0}, {0, 300}};
    for (const auto& p : places) {
        DRAWSPRITE(1, p[0], p[1]);
        canvas.picture(p[0], p[1], 9, 7, Distinct, SpriteHole);
        DRAWSPRITE(2, p[0] + 0.9, p[1] + 20.9);  // truncated toward zero
        canvas.picture(static_cast<int>(p[0] + 0.9), static_cast<int>(p[1] + 20.9), 9, 7, Distinct);
    }
    ExpectFrame(ShowFrame(), canvas);

    // Inside a viewport the sprite is cut at the viewport's edges.
    SETVIEWPORT(50, 40, 100, 80);
    Canvas inside;
    inside.viewX = 50;
    inside.viewY = 40;
    inside.viewW = 100;
    inside.viewH = 80;
    for (const auto& p : {std::pair{-3, -2}, {95, 76}, {40, 40}}) {
        DRAWSPRITE(1, p.first, p.second);
        inside.picture(p.first, p.second, 9, 7, Distinct, SpriteHole);
    }
    ExpectFrame(ShowFrame(), inside);
}

TEST_F(DrawingCommands, StretchedAndZoomedSprites) {
    load(3, 4, 2, Distinct);
    load(4, 10, 10, [](int, int) { return 0x07E0; });
    DRAWSPRITESTRETCHED(3, 10, 10, 8, 4);
    DRAWSPRITEZOOMED(4, 100, 100, 2, 2);
    DRAWSPRITESTRETCHED(3, -2, 50, 8, 4);  // cut at the left edge
    Canvas canvas;
    canvas.picture(10, 10, 8, 4, [](int x, int y) { return Distinct(x / 2, y / 2); });
    canvas.rect(95, 95, 20, 20, 0x07E0);
    canvas.picture(-2, 50, 8, 4, [](int x, int y) { return Distinct(x / 2, y / 2); });
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, RotatedSpritesStayCentredOnTheUnrotatedSprite) {
    load(5, 20, 10, Distinct);
    DRAWSPRITEROTATED(5, 100, 100, 30);
    SpriteTexture turned;
    DeviceInstance->sprites[5].rotated(30, turned);
    ASSERT_EQ(turned.width, 28);
    const int x0 = 100 - (28 - 20) / 2, y0 = 100 - (28 - 10) / 2;
    Canvas canvas;
    canvas.picture(
        x0, y0, 28, 28, [&](int x, int y) { return turned.pixels[y * 28 + x]; },
        [&](int x, int y) { return turned.pixels[y * 28 + x] == turned.colourKey; });
    ExpectFrame(ShowFrame(), canvas);

    // Zoomed: the drawn pixels fill the zoomed square about the same centre.
    DRAWSPRITEROTOZOOM(5, 100, 100, 90, 2);
    const started::Frame frame = ShowFrame();
    int left = Width, right = -1, top = Width, bottom = -1;
    for (int y = 0; y < started::Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (frame[y * Width + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // Inside the zoomed square of 56 pixels centred on the sprite's centre
    // (110, 105), about as large as the sprite turned upright and doubled.
    EXPECT_GE(left, 82);
    EXPECT_LT(right, 82 + 56);
    EXPECT_GE(top, 77);
    EXPECT_LT(bottom, 77 + 56);
    EXPECT_NEAR((left + right) / 2.0, 110, 3);
    EXPECT_NEAR((top + bottom) / 2.0, 105, 3);
    EXPECT_NEAR(right - left + 1, 20, 3);
    EXPECT_NEAR(bottom - top + 1, 40, 3);
}

TEST_F(DrawingCommands, AnimationCells) {
    const std::string path = folder.file("strip.png");
    pictures::WritePng(path, 100, 64, Distinct);
    LOADANIMSPRITE(path.c_str(), 6, 32, 32);
    EXPECT_EQ(DeviceInstance->spriteInfo[6].frameWidth, 32);
    DRAWANIMFRAME(6, 4, 10, 10);  // 3 cells a row: cell 4 starts at (32, 32)
    DRAWANIMFRAME(6, 2, 200, 10);
    load(7, 20, 20, Distinct);
    DRAWANIMFRAME(7, 0, 50, 50);  // no cell size: nothing
    DRAWANIMSTRETCHED(7, 0, 50, 50, 10, 10);
    DRAWANIMROTOZOOM(7, 0, 50, 50, 0, 1);
    DeviceInstance->setAnimFrameSize(7, 30, 10);  // wider than the picture: no cells
    DRAWANIMFRAME(7, 0, 50, 50);
    Canvas canvas;
    canvas.picture(10, 10, 32, 32, [](int x, int y) { return Distinct(32 + x, 32 + y); });
    canvas.picture(200, 10, 32, 32, [](int x, int y) { return Distinct(64 + x, y); });
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, FramesBeyondAnyRowDrawAndCollideWithNothing) {
    // A strip one cell wide (where the lowest frame times the cell height
    // wraps to cell 0 in 32 bits), one three cells wide, and one whose
    // negative cell width makes -1 column.
    const std::string path = folder.file("column.png");
    pictures::WritePng(path, 4, 8, Distinct);
    LOADANIMSPRITE(path.c_str(), 20, 4, 2);
    const std::string wide = folder.file("wide.png");
    pictures::WritePng(wide, 24, 16, Distinct);
    LOADANIMSPRITE(wide.c_str(), 21, 8, 8);
    load(22, 4, 8, Distinct);
    DeviceInstance->setAnimFrameSize(22, -4, 2);
    load(23, 30, 30, Distinct);  // opaque: collides with any opaque cell over it
    const double frames[] = {INFINITY, -INFINITY, 1e300, -1e300, 2147483648.0, -2147483649.0, 4294967296.0};
    for (double sprite : {20, 21, 22}) {
        for (double frame : frames) {
            SCOPED_TRACE(testing::Message() << "sprite " << sprite << " frame " << frame);
            DRAWANIMFRAME(sprite, frame, 10, 10);
            DRAWANIMSTRETCHED(sprite, frame, 50, 10, 16, 16);
            DRAWANIMROTOZOOM(sprite, frame, 90, 10, 30, 2);
            EXPECT_EQ(ANIMCOLLISION(sprite, frame, 0, 0, 23, 0, 0, 0), 0);
            EXPECT_EQ(ANIMCOLLISION(23, 0, 0, 0, sprite, frame, 0, 0), 0);
        }
    }
    ExpectFrame(ShowFrame(), Canvas());

    // Frames are truncated toward zero, and NaN is frame 0.
    const struct {
        double frame;
        int cell;
    } truncated[] = {{1.9, 1}, {-0.5, 0}, {NAN, 0}, {3.999, 3}};
    for (const auto& t : truncated) {
        SCOPED_TRACE(t.frame);
        DRAWANIMFRAME(20, t.frame, 10, 10);
        Canvas canvas;
        canvas.picture(10, 10, 4, 2, [&](int x, int y) { return Distinct(x, 2 * t.cell + y); });
        ExpectFrame(ShowFrame(), canvas);
        EXPECT_EQ(ANIMCOLLISION(20, t.frame, 0, 0, 23, 0, 0, 0), 1);
    }
}

TEST_F(DrawingCommands, StretchedAndRotatedCellsGoThroughTheRenderer) {
    const std::string path = folder.file("cells.png");
    pictures::WritePng(path, 32, 16, [](int x, int y) { return Quadrants(x % 16, y, 8); });
    LOADANIMSPRITE(path.c_str(), 8, 16, 16);
    DRAWANIMSTRETCHED(8, 1, 20, 20, 32, 32);
    DRAWANIMROTOZOOM(8, 0, 100, 100, 0, 1);
    DRAWANIMROTOZOOM(8, 0, 200, 100, 90, 1);
    const started::Frame frame = ShowFrame();
    const struct {
        int x, y;
        uint16_t colour;
    } samples[] = {
        {28, 28, 0xF800}, {44, 28, 0x07E0}, {28, 44, 0x001F}, {44, 44, 0xFFFF}, {18, 18, 0}, {56, 56, 0},
        {103, 103, 0xF800}, {112, 103, 0x07E0}, {103, 112, 0x001F}, {112, 112, 0xFFFF}, {118, 108, 0},
        // A quarter turn counter-clockwise: the top-left quadrant lands at the bottom left.
        {203, 103, 0x07E0}, {212, 103, 0xFFFF}, {203, 112, 0xF800}, {212, 112, 0x001F},
    };
    for (const auto& s : samples) EXPECT_EQ(shownAt(frame, s.x, s.y), s.colour) << s.x << "," << s.y;
    // The quad covers the cell's square and nothing beyond it.
    for (int x = 96; x < 122; ++x) {
        EXPECT_EQ(shownAt(frame, x, 98), 0) << x;
        EXPECT_EQ(shownAt(frame, x, 118), 0) << x;
    }
}

TEST_F(DrawingCommands, Polygons) {
    BEGINPOLYGON(-1);
    for (auto [x, y] : {std::pair{10, 10}, {10, 30}, {30, 30}, {30, 10}}) POLYGONVERTEX(x, y, 0, 0, 0x0000FF);
    ENDPOLYGON();
    EXPECT_EQ(PolyVertices.count, 4);
    EXPECT_EQ(PolyVertices.data[0].a, 1.0f);

    // A textured square: the whole picture, with its transparent quadrant
    // left out.
    load(9, 16, 16, [](int x, int y) { return Quadrants(x, y, 8); }, [](int x, int y) { return x >= 8 && y >= 8; });
    BEGINPOLYGON(9);
    POLYGONVERTEX(50, 50, 0, 0, 0xFFFFFF);
    POLYGONVERTEX(50, 82, 0, 16, 0xFFFFFF);
    POLYGONVERTEX(82, 82, 16, 16, 0xFFFFFF);
    POLYGONVERTEX(82, 50, 16, 0, 0xFFFFFF);
    EXPECT_EQ(PolyVertices.data[0].u, 0.0f);
    EXPECT_EQ(PolyVertices.data[0].v, 1.0f);  // counted from the bottom row
    EXPECT_EQ(PolyVertices.data[2].u, 1.0f);
    EXPECT_EQ(PolyVertices.data[2].v, 0.0f);
    ENDPOLYGON();
    ENDPOLYGON();  // the list stays: drawn again
    EXPECT_EQ(PolyVertices.count, 4);

    BEGINPOLYGON(-1);
    POLYGONVERTEX(0, 0, 0, 0, 0x8000FF);
    EXPECT_EQ(PolyVertices.data[0].a, 0.0f);  // the transparent colour
    EXPECT_EQ(PolyVertices.data[0].r, 1.0f);
    EXPECT_EQ(PolyVertices.data[0].b, 128 / 255.0f);
    EXPECT_EQ(PolyVertices.count, 1);

    const started::Frame frame = ShowFrame();
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
            ASSERT_EQ(shownAt(frame, x, y), inside ? 0xF800 : 0) << x << "," << y;
        }
    }
    EXPECT_EQ(shownAt(frame, 58, 58), 0xF800);
    EXPECT_EQ(shownAt(frame, 74, 58), 0x07E0);
    EXPECT_EQ(shownAt(frame, 58, 74), 0x001F);
    EXPECT_EQ(shownAt(frame, 74, 74), 0);  // transparent texels are not drawn
}

TEST_F(DrawingCommands, LinesRectanglesAndBlends) {
    DRAWLINE(-5, 0, 5, 0, 0xFFFFFF);
    DRAWRECT(10, 10, -5, 3, 0x0000FF);  // ends at the given corner
    DRAWRECT(40, 40, 10, 10, 0xFFFFFF);
    SETALPHA(0.5);
    DRAWRECT(100, 100, 10, 10, 0xFFFFFF);  // added at half strength onto black
    DRAWRECT(40, 40, 5, 5, 0x0000FF);      // red added onto white: saturates
    SETALPHA(-0.5);
    DRAWRECT(120, 100, 10, 10, 0x0000FF);
    DRAWRECT(120, 100, 10, 10, 0xFFFFFF);  // half white mixed over half red
    SETALPHA(0);
    Canvas canvas;
    canvas.rect(0, 0, 6, 1, 0xFFFF);
    canvas.rect(6, 10, 5, 3, 0xF800);
    canvas.rect(40, 40, 10, 10, 0xFFFF);
    canvas.rect(100, 100, 10, 10, 0x7BEF);
    canvas.rect(120, 100, 10, 10, 0xB3EF);
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, AlphaLevelsGiveBlendAndDeviceAlpha) {
    const struct {
        double level;
        int blend;
        float alpha;
    } cases[] = {
        {0.5, 127, 0.5f}, {-0.5, -127, 0.5f}, {0.001, 1, 0.001f}, {-0.001, -1, 0.001f}, {2, 255, 1.0f},
        {200, 255, 1.0f},  // beyond 1: full strength, not a wrapped tiny blend
        {-200, -255, 1.0f}, {0, 0, 1.0f},
    };
    for (const auto& c : cases) {
        DeviceInstance->alpha = 0.25f;
        SETALPHA(c.level);
        EXPECT_EQ(ScreenInstance.blend, c.blend) << c.level;
        EXPECT_FLOAT_EQ(DeviceInstance->alpha, c.alpha) << c.level;
    }
}

TEST_F(DrawingCommands, PixelsAndTheViewport) {
    SETPIXEL(5, 6, 0xFFFFFF);
    EXPECT_EQ(GETPIXEL(5, 6), 16317688);
    EXPECT_EQ(LastPixelAddress, &started::BackPixel(5, 6));
    EXPECT_EQ(GETPIXEL(-1, 6), 0);
    EXPECT_EQ(LastPixelAddress, nullptr);
    EXPECT_EQ(GETPIXEL(320, 0), 0);
    SETPIXEL(-1, 0, 0xFFFFFF);
    SETPIXEL(0, 240, 0xFFFFFF);
    // The viewport moves a pixel but does not cut it off.
    SETVIEWPORT(100, 100, 10, 10);
    SETPIXEL(50, 0, 0x8000FF);
    EXPECT_EQ(GETPIXEL(50, 0), Rgb565ToColour(0xF810));
    Canvas canvas;
    canvas.put(5, 6, 0xFFFF);
    canvas.put(150, 100, 0xF810);
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, TextWithTheBuiltInAndALoadedFont) {
    LOADFONT("", 0);  // the built-in font, whatever "smalfont.bmp" lies beside the tests
    CLEARSCREEN();
    DRAWTEXT("A", 10.7, 10);
    // A font picture of 16 × 8 cells of 3 × 2 pixels, glyph i in a colour of its own.
    const auto glyphColour = [](int i) { return static_cast<uint16_t>(0x0841 * (i % 30 + 1)); };
    const std::string path = folder.file("font.png");
    pictures::WritePng(path, 48, 16, [&](int x, int y) { return glyphColour(x / 3 + y / 2 * 16); });
    LOADFONT(path.c_str(), 3);
    EXPECT_EQ(CurrentFont, 3);
    double fw, fh;
    GETFONTSIZE(fw, fh);
    EXPECT_EQ(fw, 3);
    EXPECT_EQ(fh, 2);
    DRAWTEXT("AB\xC1", 100, 100);  // byte 193 is glyph 65 of a 128-glyph font
    DrawTextNumber(1.5, 100, 110);
    SETFONT(0);
    DRAWTEXT("", 0, 0);

    Canvas canvas;
    const uint32_t bits = DefaultFontBits['A' - 32];
    auto isGlyph = [bits](int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 6 && (bits >> (x + 5 * y)) & 1; };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int gx = x - 1, gy = y - 1;
            if (isGlyph(gx, gy)) {
                canvas.put(10 + x, 10 + y, 0xFFFF);
            } else if (x <= 6 && (isGlyph(gx - 1, gy) || isGlyph(gx + 1, gy) || isGlyph(gx, gy - 1) ||
                                  isGlyph(gx, gy + 1))) {
                canvas.put(10 + x, 10 + y, 0x0841);  // the dark outline
            }
        }
    }
    const char* drawn[] = {"AB\x41", "1.5"};
    for (int line = 0; line < 2; ++line) {
        for (int i = 0; i < 3; ++i) canvas.rect(100 + 3 * i, 100 + 10 * line, 3, 2, glyphColour(drawn[line][i]));
    }
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, TextAtTheEndsOfTheNumberLineDrawsNothing) {
    LOADFONT("", 0);
    CLEARSCREEN();
    const std::string text(300, 'W');  // runs 2400 pixels on from where it starts
    const double far[] = {INFINITY, -INFINITY, 1e300, -1e300, 2147483648.0, -2147483649.0, 4294967296.0,
                          2147483520.0};  // the last a float just 128 pixels short of 2^31
    for (double at : far) {
        SCOPED_TRACE(at);
        DRAWTEXT(text.c_str(), at, 10);
        DRAWTEXT(text.c_str(), 10, at);
        DRAWTEXT(text.c_str(), at, at);
        DrawTextNumber(-1234567.5, at, 20);
        DrawTextNumber(at, at, 30);
    }
    ExpectFrame(ShowFrame(), Canvas());
}

TEST_F(DrawingCommands, FontSelection) {
    const struct {
        double font;
        int slot;
    } cases[] = {{-3, 0}, {40, 31}, {2.9, 2}, {31, 31}, {0.5, 0}};
    for (const auto& c : cases) {
        SETFONT(c.font);
        EXPECT_EQ(CurrentFont, c.slot) << c.font;
    }
}

TEST_F(DrawingCommands, RenderTargetsDrawIntoASprite) {
    DRAWRECT(0, 0, 320, 240, 0x404040);
    CREATERENDERTARGET(0, 50, 100, 1);
    double w, h;
    GETSPRITESIZE(50, w, h);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 2);

    CREATERENDERTARGET(1, 60, 20, 10);
    USERENDERTARGET(1);
    EXPECT_EQ(ScreenInstance.viewW, 20);
    DRAWRECT(2, 2, 4, 4, 0x0000FF);
    DRAWRECT(30, 30, 4, 4, 0x00FF00);  // outside the target: cut off
    USERENDERTARGET(-0.5);
    EXPECT_EQ(DeviceInstance->currentTarget, -1);
    GETSPRITESIZE(60, w, h);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    DRAWSPRITE(60, 100, 100);

    DeviceInstance->useRenderTarget(32);
    DeviceInstance->useRenderTarget(-1);
    EXPECT_EQ(DeviceInstance->currentTarget, -1);

    Canvas canvas;
    canvas.rect(0, 0, 320, 240, 0x4208);
    canvas.rect(102, 102, 4, 4, 0xF800);
    ExpectFrame(ShowFrame(), canvas);

    // A target still active at the frame end is finished by it.
    USERENDERTARGET(1);
    DRAWRECT(0, 0, 2, 2, 0x00FF00);
    FLIPSCREEN();
    EXPECT_EQ(DeviceInstance->currentTarget, -1);
    DRAWSPRITE(60, 10, 10);
    Canvas again;
    again.rect(10, 10, 2, 2, 0x07E0);
    again.rect(12, 12, 4, 4, 0xF800);
    ExpectFrame(ShowFrame(), again);
}

TEST_F(DrawingCommands, GrabsAndCollisions) {
    load(11, 9, 7, Distinct);
    DRAWSPRITE(11, 10, 10);
    GRABSPRITE(12, 10, 10, 9, 7);
    GRABSPRITE(13, 19, 17, -9, -7);  // negative sizes still grab right and down from the corner
    double w, h;
    GETSPRITESIZE(13, w, h);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 7);
    GRABSPRITE(17, 3, 9, 9, 7);  // partly off the sprite: its own pixels and black
    DRAWSPRITE(12, 100, 100);
    DRAWSPRITE(17, 200, 100);
    Canvas canvas;
    canvas.picture(10, 10, 9, 7, Distinct);
    canvas.picture(100, 100, 9, 7, Distinct);
    canvas.picture(207, 101, 2, 6, Distinct);
    ExpectFrame(ShowFrame(), canvas);

    // Two 4 × 4 sprites whose only opaque pixels are their top-left ones.
    load(14, 4, 4, Distinct, [](int x, int y) { return x + y > 0; });
    load(15, 4, 4, Distinct, [](int x, int y) { return x + y > 0; });
    EXPECT_EQ(SPRITECOLLISION(14, 0, 0, 15, 0, 0), 1);
    EXPECT_EQ(SPRITECOLLISION(14, 0, 0, 15, 1, 1), 0);  // overlapping pictures, no opaque pixel on another
    EXPECT_EQ(SPRITECOLLISION(14, 0, 0, 15, 10, 10), 0);
    EXPECT_EQ(SPRITECOLLISION(11, 0, 0, 12, 9, 0), 1);  // no transparent pixels: touching edges collide

    // Cells: an 8 × 4 strip of two 4 × 4 cells, opaque only in cell 1.
    load(16, 8, 4, Distinct, [](int x, int) { return x < 4; });
    DeviceInstance->setAnimFrameSize(16, 4, 4);
    EXPECT_EQ(ANIMCOLLISION(16, 0, 0, 0, 11, 0, 0, 0), 0);
    EXPECT_EQ(ANIMCOLLISION(16, 1, 0, 0, 11, 0, 0, 0), 1);
    EXPECT_EQ(ANIMCOLLISION(16, 1, 0, 0, 11, 0, 20, 0), 0);
}

TEST_F(DrawingCommands, EqualObjectsAtTheSamePlaceCollideAlikeWhereverThePlaceIs) {
    // A grab sticking out of the screen: its top row and left column are
    // transparent, the rest is the black screen.
    GRABSPRITE(1, -1, -1, 8, 8);
    GRABSPRITE(2, -1, -1, 8, 8);
    // A 32 × 16 picture of 8 × 8 checkered cells, each the inverse of its
    // neighbours: a cell over its neighbour has no opaque pixel on another.
    const std::string path = folder.file("checkers.png");
    pictures::WritePng(path, 32, 16, Distinct, [](int x, int y) { return (x / 8 + y / 8 + x + y) % 2 == 0; });
    LOADSPRITE(path.c_str(), 3);
    LOADANIMSPRITE(path.c_str(), 4, 8, 8);
    LOADANIMSPRITE(path.c_str(), 5, 16, 16);
    load(6, 32, 16, Distinct);  // no transparent pixels

    const struct {
        const char* what;
        double (*at)(double place);
        double answer;
    } checks[] = {
        {"grab, copy", [](double p) { return SPRITECOLLISION(1, p, p, 2, p, p); }, 1},
        {"grab, itself, across", [](double p) { return SPRITECOLLISION(1, p, 0, 1, p, 0); }, 1},
        {"grab, itself, down", [](double p) { return SPRITECOLLISION(1, 0, p, 1, 0, p); }, 1},
        {"picture, itself", [](double p) { return SPRITECOLLISION(3, p, p, 3, p, p); }, 1},
        {"grab, picture", [](double p) { return SPRITECOLLISION(1, p, p, 3, p, p); }, 1},
        {"opaque, itself", [](double p) { return SPRITECOLLISION(6, p, p, 6, p, p); }, 1},
        {"cell 0, cell 0", [](double p) { return ANIMCOLLISION(4, 0, p, p, 4, 0, p, p); }, 1},
        {"cell 5, cell 5", [](double p) { return ANIMCOLLISION(4, 5, p, p, 4, 5, p, p); }, 1},
        {"cell 5, cell 0", [](double p) { return ANIMCOLLISION(4, 5, p, p, 4, 0, p, p); }, 1},
        {"cell 0, cell 1", [](double p) { return ANIMCOLLISION(4, 0, p, p, 4, 1, p, p); }, 0},
        {"cell 1, large cell 0", [](double p) { return ANIMCOLLISION(4, 1, p, p, 5, 0, p, p); }, 0},
        {"cell 2, large cell 1", [](double p) { return ANIMCOLLISION(4, 2, p, p, 5, 1, p, p); }, 1},
        {"cell 6, large cell 1", [](double p) { return ANIMCOLLISION(4, 6, p, p, 5, 1, p, p); }, 0},
        {"grab, cell 5", [](double p) { return ANIMCOLLISION(1, 0, p, p, 4, 5, p, p); }, 1},
        {"opaque, large cell 1", [](double p) { return ANIMCOLLISION(6, 0, p, p, 5, 1, p, p); }, 1},
    };
    // 1e300 and infinity stand at 2^31 - 1, as that and 2^31 do; -1e300 at -2^31.
    const double places[] = {0, 2147483639.0, 2147483646.0, 2147483647.0, 1e300, INFINITY, -2147483648.0, -1e300};
    for (const double place : places) {
        for (const auto& check : checks) EXPECT_EQ(check.at(place), check.answer) << check.what << " at " << place;
    }
}

TEST_F(DrawingCommands, GrabsWithoutAreaOrBeyondAnyTextureSizeLeaveTheSpriteEmptyAndSayNothing) {
    load(11, 9, 7, Distinct);
    DRAWSPRITE(11, 10, 10);
    // A size of -2^31 or below is a side of 2^31 pixels, more than a texture
    // can measure, from whichever corner: corner x, y, then the size.
    const double grabs[][4] = {{10, 10, 0, 5},
                               {10, 10, 5, 0},
                               {10, 10, 0.5, 5},
                               {10, 10, 5, 0.5},
                               {10, 10, NAN, 5},
                               {10, 10, 5, NAN},
                               {10, 10, 0, 0},
                               {10, 10, -0.9, 5},
                               {10, 10, -1e300, -1e300},
                               {10, 10, -INFINITY, -INFINITY},
                               {10, 10, -2147483648.0, -2147483648.0},
                               {10, 10, -4294967296.0, 5},
                               {10, 10, 5, -1e300},
                               {-1, -1, -INFINITY, -INFINITY},
                               {-5, -5, -2147483648.0, -2147483648.0},
                               {-1, 10, -2147483648.0, 5},
                               {10, -1, 5, -1e300},
                               {-1, -INFINITY, -INFINITY, 1},
                               {-INFINITY, -1, 1, -INFINITY},
                               {0, 0, -2147483648.0, 5},
                               {-2147483648.0, 10, -2147483648.0, 5},
                               {300, 10, -2147483648.0, 5}};
    for (const auto& grab : grabs) {
        SCOPED_TRACE(testing::Message() << "at " << grab[0] << ", " << grab[1] << ": " << grab[2] << " x "
                                        << grab[3]);
        load(30, 4, 4, Distinct);
        testing::internal::CaptureStdout();
        GRABSPRITE(30, grab[0], grab[1], grab[2], grab[3]);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        double w = 5, h = 5;
        GETSPRITESIZE(30, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        DRAWSPRITE(30, 100, 100);
    }
    // A render target without width grabs without area as it starts and ends.
    testing::internal::CaptureStdout();
    CREATERENDERTARGET(0, 31, 0, 8);
    USERENDERTARGET(0);
    USERENDERTARGET(-1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    Canvas canvas;
    canvas.picture(10, 10, 9, 7, Distinct);
    ExpectFrame(ShowFrame(), canvas);
}

TEST_F(DrawingCommands, NumbersOutsideTheTablesAreIgnored) {
    load(1, 9, 7, Distinct);
    for (double sprite : {-1.0, 65536.0, 70000.0, -70000.0, 1e12}) {
        DRAWSPRITE(sprite, 10, 10);
        DRAWSPRITESTRETCHED(sprite, 10, 10, 20, 20);
        DRAWSPRITEROTOZOOM(sprite, 10, 10, 30, 2);
        DRAWSPRITEZOOMED(sprite, 10, 10, 2, 2);
        DRAWANIMFRAME(sprite, 0, 10, 10);
        DRAWANIMSTRETCHED(sprite, 0, 10, 10, 20, 20);
        DRAWANIMROTOZOOM(sprite, 0, 10, 10, 30, 2);
        GRABSPRITE(sprite, 0, 0, 10, 10);
        EXPECT_EQ(SPRITECOLLISION(sprite, 0, 0, 1, 0, 0), 0);
        EXPECT_EQ(ANIMCOLLISION(1, 0, 0, 0, sprite, 0, 0, 0), 0);
        double w = 5, h = 5;
        GETSPRITESIZE(sprite, w, h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(GetSpriteHandle(static_cast<int32_t>(sprite)), 0u);
        LOADSPRITE("missing.png", sprite);
        BEGINPOLYGON(sprite);
        POLYGONVERTEX(0, 0, 1, 1, 0);
        ENDPOLYGON();
        CREATERENDERTARGET(0, sprite, 10, 10);
    }
    for (int number : {-1, 16, 1000}) {
        DeviceInstance->drawScreenSlot(number);
        DeviceInstance->grabScreenSlot(number);
        DeviceInstance->releaseScreenSlot(number);
        EXPECT_EQ(DeviceInstance->loadScreenSlot(number, "missing.bmp"), 0);
    }
    for (int number : {-1, 32, 1000}) {
        DeviceInstance->drawText(number, "text", 0, 0);
        EXPECT_EQ(DeviceInstance->loadFont(number, "missing.bmp"), 0);
        DeviceInstance->installDefaultFont(number);
        int32_t w = 5, h = 5;
        DeviceInstance->getFontSize(number, &w, &h);
        EXPECT_EQ(w, 0);
    }
    for (double target : {-2.0, 32.0, 1000.0}) CREATERENDERTARGET(target, 1, 10, 10);
    CREATERENDERTARGET(-0.5, 20, 10, 10);  // target 0
    EXPECT_EQ(DeviceInstance->renderTargets[0].sprite, 20);
    ExpectFrame(ShowFrame(), Canvas());
}

}  // namespace
