// The graphics device's tables, frame pacing, viewport and frame end.
#include "graphics/opengl_rainbows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "swr/render_state.h"
#include "tests/support/started_runtime.h"

namespace {

using started::BackPixel;
using started::Height;
using started::Width;

constexpr double Period = 1000.0 / 60;

TEST(GraphicsDevice, ConstructionLeavesEveryTableEmpty) {
    auto device = std::make_unique<OpenGLRainbows>();
    for (int32_t sprite : {0, 1000, OpenGLRainbows::ScratchSprite, 65535}) {
        const SpriteInfo& info = device->spriteInfo[sprite];
        EXPECT_EQ(info.textureWidth, -1);
        EXPECT_EQ(info.textureHeight, -1);
        EXPECT_EQ(info.width, 0);
        EXPECT_EQ(info.height, 0);
        EXPECT_EQ(device->sprites[sprite].pixels, nullptr);
    }
    EXPECT_EQ(device->currentTarget, -1);
    EXPECT_EQ(device->alpha, 0.0f);
    EXPECT_EQ(device->transparentColour, 0x8000FF);
    EXPECT_EQ(device->fontColourKey, 0);
    EXPECT_EQ(device->isOpen, 0);
}

TEST(GraphicsDevice, FrameRatesGiveTheirPeriods) {
    OpenGLRainbows* device = new OpenGLRainbows;
    const struct {
        int32_t fps;
        double period;
    } cases[] = {{60, 1000.0 / 60}, {1, 1000.0}, {0, 2.0}, {-5, 2.0}};
    for (const auto& c : cases) {
        device->setFrameRate(c.fps);
        EXPECT_DOUBLE_EQ(device->framePeriod, c.period) << c.fps;
    }
    delete device;
}

class OpenDevice : public started::StartedRuntime {};

TEST_F(OpenDevice, OpenSetsTheScreenAndTheWholeViewport) {
    OpenGLRainbows& device = *DeviceInstance;
    EXPECT_EQ(device.isOpen, 1);
    EXPECT_EQ(device.width, Width);
    EXPECT_EQ(device.height, Height);
    EXPECT_EQ(device.fullScreen, 1);
    EXPECT_DOUBLE_EQ(device.framePeriod, Period);
    EXPECT_EQ(device.viewportW, Width);
    EXPECT_EQ(device.viewportH, Height);
    EXPECT_EQ(ScreenInstance.viewW, Width);
    EXPECT_EQ(ScreenInstance.viewH, Height);
}

TEST_F(OpenDevice, ALateFrameIsShownAtOnceAndSkipsTheMissedDeadlines) {
    OpenGLRainbows& device = *DeviceInstance;
    // Right after a flip the frame end's own flip takes one refresh, so its
    // wait starts 55 ms after a deadline set this way.
    ScreenInstance.flip();
    const double deadline = device.now() + Period - 55.0;
    device.nextDeadline = deadline;
    const double result = device.endFrame();
    EXPECT_LT(result, 1.01);  // nothing waited
    EXPECT_GE(result, 1.0);
    EXPECT_NEAR(device.nextDeadline, deadline + 4 * Period, 0.01);
}

TEST_F(OpenDevice, FrameEndWaitsForTheDeadlineButNeverLongerThanOnePeriod) {
    OpenGLRainbows& device = *DeviceInstance;
    ScreenInstance.flip();
    device.nextDeadline = device.now() + Period + 5.0;
    double result = device.endFrame();
    EXPECT_GT(result, 4.0);  // waited for the deadline after the flip
    EXPECT_NEAR(device.nextDeadline - device.now(), Period, 0.1);

    // A deadline an hour ahead is what a clock step backwards leaves.
    device.nextDeadline = device.now() + 3600000.0;
    const double before = device.now();
    result = device.endFrame();
    EXPECT_LE(result, Period + 1.0 + 0.01);
    EXPECT_LE(device.now() - before, 2 * Period + 0.5);  // one refresh for the flip, at most one period waiting
    EXPECT_LE(device.nextDeadline - device.now(), Period + 0.01);
}

TEST_F(OpenDevice, ViewportCases) {
    OpenGLRainbows& device = *DeviceInstance;
    const swr::RasterizerSubdivAffine& clip = swr::GlobalState().rasterizer;
    const struct {
        int32_t x, y, w, h;
        int32_t viewX, viewY, viewW, viewH;      // the 2D viewport on the screen
        int32_t clipX0, clipY0, clipX1, clipY1;  // where the renderer may draw
    } cases[] = {
        {10, 20, 0, 100, 10, 20, 310, 220, 10, 20, 320, 240},  // a size below 1 means the whole screen
        {-10, 0, 100, 50, 0, 0, 100, 50, 0, 0, 90, 50},        // moved, not shortened
        {300, 0, 100, 100, 300, 0, 20, 100, 300, 0, 320, 100},
        {0, 200, 50, 100, 0, 200, 50, 40, 0, 200, 50, 240},
        {400, 0, 50, 50, 400, 0, 0, 50, 0, 0, 0, 0},  // wholly beside the screen
    };
    for (const auto& c : cases) {
        device.setViewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(device.viewportX, c.x);
        EXPECT_EQ(device.viewportY, c.y);
        EXPECT_EQ(ScreenInstance.viewX, c.viewX) << c.x << "," << c.y;
        EXPECT_EQ(ScreenInstance.viewY, c.viewY) << c.x << "," << c.y;
        EXPECT_EQ(ScreenInstance.viewW, c.viewW) << c.x << "," << c.y;
        EXPECT_EQ(ScreenInstance.viewH, c.viewH) << c.x << "," << c.y;
        EXPECT_EQ(clip.xmin, c.clipX0) << c.x << "," << c.y;
        EXPECT_EQ(clip.ymin, c.clipY0) << c.x << "," << c.y;
        EXPECT_EQ(clip.xmax, c.clipX1) << c.x << "," << c.y;
        EXPECT_EQ(clip.ymax, c.clipY1) << c.x << "," << c.y;
    }
    EXPECT_EQ(device.viewportW, 50);
}

TEST_F(OpenDevice, PolygonsArePlacedFromTheRequestedCornerAndCutAtTheScreen) {
    // Viewport from x -10: polygon coordinates count from there, while 2D
    // drawing starts at the screen's edge.
    SETVIEWPORT(-10, 0, 100, 50);
    BEGINPOLYGON(-1);
    for (auto [x, y] : {std::pair{0, 0}, {0, 50}, {100, 50}, {100, 0}}) POLYGONVERTEX(x, y, 0, 0, 0x0000FF);
    ENDPOLYGON();
    started::Frame frame = started::ShowFrame();
    EXPECT_EQ(frame[10 * Width + 85], 0xF800);
    EXPECT_EQ(frame[10 * Width + 95], 0x0000);  // beyond the polygon's right edge at 90
    EXPECT_EQ(frame[60 * Width + 10], 0x0000);

    // A polygon larger than the screen fills exactly the screen.
    SETVIEWPORT(300, 200, 100, 100);
    BEGINPOLYGON(-1);
    for (auto [x, y] : {std::pair{-1000, -1000}, {-1000, 1000}, {1000, 1000}, {1000, -1000}}) {
        POLYGONVERTEX(x, y, 0, 0, 0xFF0000);
    }
    ENDPOLYGON();
    frame = started::ShowFrame();
    started::ExpectFrame(frame, [](int x, int y) { return x >= 300 && y >= 200 ? 0x001F : 0x0000; });
}

TEST_F(OpenDevice, FrameEndStartsFromTheBackgroundOrBlackAndFillsTheDepthBuffer) {
    DRAWRECT(10, 10, 20, 20, 0x00FF00);
    GRABBACKGROUND();
    std::memset(ScreenInstance.depthBuffer, 0, Width * Height * 2);
    DRAWRECT(100, 100, 5, 5, 0xFFFFFF);
    started::Frame shown = started::ShowFrame();
    EXPECT_EQ(shown[102 * Width + 102], 0xFFFF);
    // The new back buffer holds the background, not the white square.
    EXPECT_EQ(BackPixel(15, 15), 0x07E0);
    EXPECT_EQ(BackPixel(102, 102), 0x0000);
    for (int i = 0; i < Width * Height; ++i) ASSERT_EQ(ScreenInstance.depthBuffer[i], 0xFFFF) << i;

    shown = started::ShowFrame();
    EXPECT_EQ(shown[15 * Width + 15], 0x07E0);
    CLEARSCREEN();
    shown = started::ShowFrame();
    EXPECT_EQ(BackPixel(15, 15), 0x0000);
}

TEST_F(OpenDevice, ClearingASpriteKeepsItsCellSizeAndTheTransparentColourAppliesToFonts) {
    OpenGLRainbows& device = *DeviceInstance;
    device.grabSprite(7, 0, 0, 10, 10);
    device.setAnimFrameSize(7, 5, 5);
    device.clearSprite(7);
    EXPECT_EQ(device.spriteInfo[7].frameWidth, 5);
    EXPECT_EQ(device.spriteInfo[7].frameHeight, 5);
    EXPECT_EQ(device.spriteInfo[7].textureWidth, -1);
    EXPECT_EQ(device.sprites[7].pixels, nullptr);

    SETTRANSPARENTCOLOUR(0x00FF00);
    EXPECT_EQ(device.transparentColour, 0x00FF00);
    EXPECT_EQ(device.fontColourKey, 0x00FF00);
}

}  // namespace
