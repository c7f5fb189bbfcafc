/*
 * Tests the screen back-end on the simulated display. Open puts the front and back buffers at
 * fixed physical addresses, writes system registers and hands both buffers to the renderer. Fills
 * and blitter copies are checked pixel by pixel, and pixels a call must not touch are compared
 * against the painted Pattern. Blending picks a plot hook, and lines are drawn from the viewport
 * origin. flip swaps the buffers within a vertical-sync interval, and the hand-over flushes put
 * back the clock and the registers that open changed.
 */
#include "platform/vo2v_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "core/hand_over_flush.h"
#include "platform/seam.h"
#include "platform/upper_memory.h"
#include "sim/harness.h"
#include "swr/render_state.h"
#include "tests/support/open_display.h"

namespace {

using display::Pattern;
using display::Pixel;

// Opens the display and paints the known pattern before each test, so any pixel a call should
// leave alone can be checked against Pattern.
class Vo2vScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        display::Open();
        display::PaintPattern();
    }
};

TEST_F(Vo2vScreenTest, OpenSetsUpTheDisplayAndClearsTheBackBuffer) {
    testing::internal::CaptureStdout();
    ScreenInstance.openHardware(0, 320, 240, 0);
    std::string out = testing::internal::GetCapturedStdout();
    char expected[128];
    // The expected text is built with the same %p format at run time, since the addresses are only
    // known then.
    std::snprintf(expected, sizeof expected, "Got blitter at: %p\nBackBuffer is %p (virtual)\n", BlitterRegs,
                  static_cast<void*>(ScreenInstance.backBuffer));
    EXPECT_EQ(out, expected);

    EXPECT_EQ(ScreenInstance.frontBuffer, reinterpret_cast<uint16_t*>(sim::PhysicalToHost(0x03101000)));
    EXPECT_EQ(ScreenInstance.backBuffer, reinterpret_cast<uint16_t*>(sim::PhysicalToHost(0x03381000)));
    EXPECT_EQ(FrontBufferPhys, 0x03101000u);
    EXPECT_EQ(BackBufferPhys, 0x03381000u);
    EXPECT_EQ(sim::PeekSystemRegister(0x090A), 0xFFFF);
    EXPECT_NE(sim::PeekSystemRegister(0x0904) & 0x0400, 0);
    EXPECT_EQ(sim::PeekSystemRegister(0x0910), 0x5904);
    // Each register pair holds the front buffer address split in halves: 0x03101000 is low 0x1000
    // and high 0x0310.
    EXPECT_EQ(sim::PeekSystemRegister(0x290E), 0x1000);
    EXPECT_EQ(sim::PeekSystemRegister(0x2910), 0x0310);
    EXPECT_EQ(sim::PeekSystemRegister(0x2912), 0x1000);
    EXPECT_EQ(sim::PeekSystemRegister(0x2914), 0x0310);
    // Open clears the back buffer over the pattern the fixture painted.
    display::ExpectScreen([](int, int) { return 0; });

    // Reopening keeps the buffers and takes the depth buffer again.
    uint16_t* back = ScreenInstance.backBuffer;
    uint16_t* depth = ScreenInstance.depthBuffer;
    display::Open();
    EXPECT_EQ(ScreenInstance.backBuffer, back);
    EXPECT_EQ(ScreenInstance.depthBuffer, depth);
    // 320·240·2 = 153600 bytes is exactly 150·1024, so the rounding to whole kilobytes in the
    // expected value changes nothing here.
    EXPECT_EQ(GetUpperSize(depth), 320 * 240 * 2 / 1024 * 1024);
    EXPECT_EQ(swr::GlobalState().colourBuffer, back);
    EXPECT_EQ(swr::GlobalState().depthBuffer, depth);
}

// fillRect coordinates are relative to the viewport, and a negative width or height extends left
// or up from x,y. For the fifth case the rectangle covers screen x 31..60 and y 38..45, and the
// viewport from x 41 cuts it to 41..60.
TEST_F(Vo2vScreenTest, FillIsClippedToTheViewport) {
    struct Case {
        int vx, vy, vw, vh, x, y, w, h;
    } cases[] = {
        {0, 0, 320, 240, 10, 10, -5, 3},     // x 5..9, y 10..12
        {0, 0, 320, 240, 3, 7, 1, 1},        // odd x, one pixel
        {0, 0, 320, 240, -4, -6, 9, 9},      // cut at the top-left corner
        {0, 0, 320, 240, 315, 235, 20, 20},  // cut at the bottom-right corner
        {41, 33, 77, 51, -10, 5, 30, 8},     // starts left of the viewport
        {41, 33, 77, 51, 70, 45, 30, 30},    // runs past the viewport
        {41, 33, 77, 51, 90, 5, 5, 5},       // wholly right of it
        {0, 0, 320, 240, 0, 0, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        display::PaintPattern();
        display::SetViewport(c.vx, c.vy, c.vw, c.vh);
        ScreenInstance.fillRect(c.x, c.y, c.w, c.h, 0xBEEF);
        // Normalises the expected rectangle the same way: when w is -5 at x 10, left is 5 and the
        // width is 5.
        int left = c.w < 0 ? c.x + c.w : c.x, top = c.h < 0 ? c.y + c.h : c.y;
        int w = c.w < 0 ? -c.w : c.w, h = c.h < 0 ? -c.h : c.h;
        display::ExpectScreen([&](int px, int py) {
            bool inRect = px >= c.vx + left && px < c.vx + left + w && py >= c.vy + top && py < c.vy + top + h;
            bool inView = px >= c.vx && px < c.vx + c.vw && py >= c.vy && py < c.vy + c.vh;
            return inRect && inView ? 0xBEEF : Pattern(px, py);
        });
    }
}

// blitClear ignores the 20x20 viewport and zeroes all 320x240 pixels.
TEST_F(Vo2vScreenTest, ClearBlacksOutTheWholeBackBuffer) {
    display::SetViewport(10, 10, 20, 20);
    Vo2vScreen::blitClear();
    display::ExpectScreen([](int, int) { return 0; });
}

// A source picture in upper memory, `stride` pixels a row.
struct Source {
    // The picture is taken with UpperMalloc, so it has a physical address the blitter can read.
    // The values 0x8000 + 3i are distinct across all 42 pixels, so reading from a wrong offset
    // shows.
    Source(int w, int h) : width(w), height(h) {
        pixels = static_cast<uint16_t*>(UpperMalloc(w * h * 2));
        for (int i = 0; i < w * h; ++i) pixels[i] = static_cast<uint16_t>(0x8000 + i * 3);
    }
    // Freed with UpperFree, matching UpperMalloc.
    ~Source() { UpperFree(pixels); }
    uint16_t at(int x, int y) const { return pixels[y * width + x]; }
    int width, height;
    uint16_t* pixels;
};

// The stride 14 passed below is 7 pixels of 2 bytes. The start word sy·7 + sx changes parity on
// odd rows, so the cases cover both parities of the column and of the address. The last cases run
// to x 316 and y 237.
TEST_F(Vo2vScreenTest, CopiesStartAtTheRightPixelForEveryParity) {
    // An odd-width picture: on odd rows the word address has the other parity
    // than the column.
    Source source(7, 6);
    // 0x1234 matches no other source value. Only the keyed copies skip it, leaving the pattern at
    // that pixel.
    source.pixels[3 * 7 + 2] = 0x1234;  // a key pixel
    struct Case {
        int sx, sy, dx, dy, w, h;
    } cases[] = {{0, 0, 0, 0, 7, 6}, {0, 1, 10, 20, 7, 5}, {1, 1, 11, 3, 6, 5}, {1, 0, 4, 4, 5, 6},
                 {2, 3, 301, 7, 3, 3}, {3, 2, 313, 234, 4, 4}};
    for (bool keyed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (keyed ? "keyed " : "") << "from " << c.sx << "," << c.sy << " to "
                                            << c.dx << "," << c.dy);
            display::PaintPattern();
            uint32_t from = UpperToPhysical(source.pixels);
            if (keyed) {
                Vo2vScreen::blitCopyKeyed(from, c.sx, c.sy, 14, c.dx, c.dy, c.w, c.h, 0x1234);
            } else {
                Vo2vScreen::blitCopy(from, c.sx, c.sy, 14, c.dx, c.dy, c.w, c.h);
            }
            display::ExpectScreen([&](int px, int py) {
                int u = px - c.dx + c.sx, v = py - c.dy + c.sy;
                bool inside = px >= c.dx && px < c.dx + c.w && py >= c.dy && py < c.dy + c.h;
                if (!inside || (keyed && source.at(u, v) == 0x1234)) return Pattern(px, py);
                return source.at(u, v);
            });
        }
    }
}

// A positive value picks plotAdd, a negative one plotMix and 0 plotPlain, with the size clamped to
// 255. In these cases 65536 acts as 0 and 0x1FFFF as -1, so only the low 16 bits count.
TEST_F(Vo2vScreenTest, BlendSettingsAndPlotHooks) {
    Vo2vScreen& s = ScreenInstance;
    struct Setting {
        int value, blend;
        Vo2vScreen::PlotHook hook;
    } settings[] = {{300, 255, &Vo2vScreen::plotAdd},   {-300, -255, &Vo2vScreen::plotMix},
                    {65536, 0, &Vo2vScreen::plotPlain}, {-255, -255, &Vo2vScreen::plotMix},
                    {-256, -255, &Vo2vScreen::plotMix}, {0x1FFFF, -1, &Vo2vScreen::plotMix}};
    for (const Setting& t : settings) {
        s.setBlend(t.value);
        EXPECT_EQ(s.blend, t.blend) << t.value;
        EXPECT_TRUE(s.plotHook == t.hook) << t.value;
    }

    // Colours are RGB565. At 128, 0x0841 is red 1, green 2 and blue 1; halving each channel gives
    // 0, 1 and 0, which is 0x0020. At 64, red 31 adds 7 to red 1, making 8, which is 0x4000. At
    // -255, green 63 over green 0 keeps 62 of it.
    struct Plot {
        int blend;
        uint16_t colour, destination, result;
    } plots[] = {
        {255, 0xFFFF, 0xFFFF, 0xFFFF},  // saturates
        {128, 0x0841, 0x0000, 0x0020},  // red and blue lose their lowest step
        {-128, 0xF800, 0x001F, 0x780F},
        {0, 0x1234, 0xFFFF, 0x1234},
        {64, 0xF800, 0x0800, 0x4000},
        {-255, 0x07E0, 0xF81F, 0x07C0},
    };
    for (const Plot& p : plots) {
        s.setBlend(p.blend);
        uint16_t pixel = p.destination;
        s.plot(&pixel, p.colour);
        EXPECT_EQ(pixel, p.result) << p.blend << " " << std::hex << p.colour;
    }
}

// The rectangle spans screen x 125..134 and y 47..56. The viewport from 100,50 of size 30x30 cuts
// it to x 125..129 and y 50..56, and those pixels get red mixed half over blue, 0x780F.
TEST_F(Vo2vScreenTest, BlendedFillGoesThroughThePlotHook) {
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) Pixel(x, y) = 0x001F;
    }
    display::SetViewport(100, 50, 30, 30);
    ScreenInstance.setBlend(-128);
    ScreenInstance.fillRect(25, -3, 10, 10, 0xF800);
    display::ExpectScreen([](int x, int y) { return x >= 125 && x < 130 && y >= 50 && y < 57 ? 0x780F : 0x001F; });
}

// Both end points are drawn, the line runs from the first point to the second, and points are
// offset by the viewport origin. The fifth case starts at x -5 and keeps only x 0..5, and the last
// stops at the screen corner 319,239.
TEST_F(Vo2vScreenTest, LinesFollowBresenhamFromTheViewportOrigin) {
    using Points = std::set<std::pair<int, int>>;
    struct Case {
        int vx, vy, x1, y1, x2, y2;
        Points points;  // screen pixels
    } cases[] = {
        {0, 0, 0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {10, 20, 2, 5, 0, 0, {{12, 25}, {12, 24}, {11, 23}, {11, 22}, {10, 21}, {10, 20}}},
        {0, 0, 3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
        {0, 0, 7, 9, 7, 9, {{7, 9}}},
        {0, 0, -5, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},  // clipped to the screen
        {316, 236, 0, 0, 6, 6, {{316, 236}, {317, 237}, {318, 238}, {319, 239}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        display::PaintPattern();
        display::SetViewport(c.vx, c.vy, 4, 4);  // the size does not clip lines
        ScreenInstance.drawLine(c.x1, c.y1, c.x2, c.y2, 0x0F0F);
        display::ExpectScreen([&](int x, int y) { return c.points.count({x, y}) ? 0x0F0F : Pattern(x, y); });
    }
    // With the viewport at 100, 100 of size 10 x 10 a long line runs past it.
    display::PaintPattern();
    display::SetViewport(100, 100, 10, 10);
    // At viewport 100,100 the line covers screen x 100..149, far past the 10-pixel viewport.
    ScreenInstance.drawLine(0, 0, 49, 0, 0x0F0F);
    display::ExpectScreen([](int x, int y) { return y == 100 && x >= 100 && x < 150 ? 0x0F0F : Pattern(x, y); });
}

// flip swaps the pointers and physical addresses, resets the blend to plain, and gives the
// renderer the new back buffer.
TEST_F(Vo2vScreenTest, FlipShowsTheBackBufferAtVerticalSync) {
    Vo2vScreen& s = ScreenInstance;
    uint16_t* oldFront = s.frontBuffer;
    uint16_t* oldBack = s.backBuffer;
    s.setBlend(100);
    s.flip();
    EXPECT_EQ(s.frontBuffer, oldBack);
    EXPECT_EQ(s.backBuffer, oldFront);
    EXPECT_EQ(FrontBufferPhys, 0x03381000u);
    EXPECT_EQ(BackBufferPhys, 0x03101000u);
    EXPECT_EQ(s.blend, 0);
    EXPECT_TRUE(s.plotHook == &Vo2vScreen::plotPlain);
    EXPECT_EQ(swr::GlobalState().colourBuffer, oldFront);
    // The address was written during the vertical-sync interval that had
    // just begun; the refresh at its end shows the new frame.
    EXPECT_NE(seam::ReadRegister16(SystemRegs, 0x1182) & 0x0010, 0);
    uint64_t refreshes = sim::RefreshCount();
    // The register pair already holds the new front address, 0x03381000.
    EXPECT_EQ(sim::PeekSystemRegister(0x2912), 0x1000);
    EXPECT_EQ(sim::PeekSystemRegister(0x2914), 0x0338);
    sim::AdvanceClock(2000);
    EXPECT_EQ(sim::RefreshCount(), refreshes + 1);
    EXPECT_EQ(sim::ShownAddress(), 0x03381000u);
    // The shown frame holds the pattern painted into the buffer that was the back buffer before
    // the flip.
    EXPECT_EQ(sim::ShownFrame()[5 * 320 + 7], Pattern(7, 5));

    // A second flip returns to buffer A once the next refresh comes.
    s.flip();
    EXPECT_EQ(s.frontBuffer, oldFront);
    sim::AdvanceClock(2000);
    EXPECT_EQ(sim::ShownAddress(), 0x03101000u);
}

TEST_F(Vo2vScreenTest, HardwareIsRestoredBeforeTheHandOverAndAtCleanUp) {
    EXPECT_EQ(PllValueForMhz(240), 0x5904);
    EXPECT_EQ(PllValueForMhz(200), 0x4904);
    // The values the open finds are the ones put back.
    seam::WriteRegister16(SystemRegs, 0x0904, 0x0001);
    seam::WriteRegister16(SystemRegs, 0x090A, 0x1234);
    display::Open();
    EXPECT_NEAR(sim::CpuClockMhz(), 238.4, 0.1);
    // Open sets bit 0x0400 in 0x0904 on top of the 0x0001 found there.
    EXPECT_EQ(sim::PeekSystemRegister(0x0904), 0x0401);
    EXPECT_EQ(sim::PeekSystemRegister(0x090A), 0xFFFF);

    // The hand-over exec runs no at-exit handler: the flushes before it put
    // the clock and the registers back.
    RunHandOverFlushes();
    EXPECT_NEAR(sim::CpuClockMhz(), 199.1, 0.1);
    EXPECT_EQ(sim::PeekSystemRegister(0x0904), 0x0001);
    EXPECT_EQ(sim::PeekSystemRegister(0x090A), 0x1234);
    display::Open();
}

// getSize swaps width and height while rotated is set.
TEST_F(Vo2vScreenTest, SpareOperations) {
    Vo2vScreen& s = ScreenInstance;
    int32_t w, h;
    s.getSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    s.rotated = 1;
    s.getSize(&w, &h);
    EXPECT_EQ(w, 240);
    s.rotated = 0;

    Vo2vScreen::setCpuClock(200);
    EXPECT_NEAR(sim::CpuClockMhz(), 199.1, 0.1);
    Vo2vScreen::setCpuClock(240);

    // A quarter turn counter-clockwise: pixel (x, y) goes to (y, 319 - x) of
    // a picture 240 pixels wide.
    std::vector<uint16_t> picture(320 * 240);
    for (int i = 0; i < 320 * 240; ++i) picture[i] = static_cast<uint16_t>(i * 7);
    std::vector<uint16_t> original = picture;
    s.copyRotated(picture.data());
    // For example, pixel 5,7 goes to index 314·240 + 7 = 75367, and pixel 319,0 goes to index 0.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {5, 7}, {319, 239}}) {
        EXPECT_EQ(picture[(319 - x) * 240 + y], original[y * 320 + x]) << x << "," << y;
    }

    // While frame buffer A is shown nothing flips.
    ASSERT_EQ(FrontBufferPhys, 0x03101000u);
    s.flipIfNeeded();
    EXPECT_EQ(FrontBufferPhys, 0x03101000u);
    s.flipNoReset();
    s.flipIfNeeded();
    EXPECT_EQ(FrontBufferPhys, 0x03101000u);
    // getPixel returns 0 for a point off the screen, and otherwise reads the surface Pixel writes.
    EXPECT_EQ(s.getPixel(-1, 0), 0);
    Pixel(3, 4) = 0x4321;
    EXPECT_EQ(s.getPixel(3, 4), 0x4321);
}

}  // namespace
