// FLIPSCREEN end to end on the simulated hand-held's virtual clock, the
// frame timers, the quit combination and SLEEP.
#include "core/frame_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "core/debug_output.h"
#include "core/error_state.h"
#include "scene3d/rainbows3d.h"
#include "sim/gpio_buttons.h"
#include "tests/support/started_runtime.h"

namespace {

using started::Width;

// One frame's length in milliseconds at 60 frames a second, about 16.667, so sixty of them make
// the 1000 ms checked below.
constexpr double Period = 1000.0 / 60;

// Inherits StartedRuntime's setup, and these tests rely on it leaving the frame timers at the end
// of start-up.
class FrameCall : public started::StartedRuntime {};

TEST_F(FrameCall, SixtyFramesTakeOneSecondOfDeviceTime) {
    // One flip before the start time is read, so the measured span covers exactly the sixty flips
    // in the loop.
    FLIPSCREEN();
    const double start = DeviceTime();
    for (int i = 0; i < 60; ++i) {
        FLIPSCREEN();
        EXPECT_NEAR(GETFRAMETIME(), Period, 0.05);
    }
    EXPECT_NEAR(DeviceTime() - start, 1000.0, 0.5);
    // GETFRAMETIME is the gap between the two stamps each flip records.
    EXPECT_EQ(FrameTimeNow - FrameTimeLast, GETFRAMETIME());
}

TEST_F(FrameCall, TimersCountFromTheEndOfStartUp) {
    EXPECT_EQ(GETFRAMETIME(), 1.0);  // both frame timers read the same time
    EXPECT_LT(GETMILLISECONDS(), 0.1);
    // The argument is in microseconds, so 1234567 reads back as 1234.567 milliseconds.
    sim::AdvanceClock(1234567);
    const double ms = GETMILLISECONDS();
    EXPECT_NEAR(ms, 1234.567, 0.05);
    EXPECT_NE(ms, std::floor(ms));  // keeps the microseconds
    // Last set after Now gives a negative gap, which GETFRAMETIME reports as 1, just as it reports
    // the zero gap.
    FrameTimeLast = FrameTimeNow + 5;
    EXPECT_EQ(GETFRAMETIME(), 1.0);  // not positive
}

TEST_F(FrameCall, TheShownFrameIsTheOneDrawnAndEachFrameStartsAfresh) {
    // SETALPHA comes after the drawing, so the rectangle keeps its colour: the shown frame holds
    // 0xF800 inside 10,20 30x40 and 0 everywhere else.
    DRAWRECT(10, 20, 30, 40, 0x0000FF);
    SETALPHA(0.5);
    started::Frame frame = started::ShowFrame();
    started::ExpectFrame(frame, [](int x, int y) { return started::Inside(x, y, 10, 20, 30, 40) ? 0xF800 : 0; });
    // Plain plotting, full alpha and the whole screen again.
    EXPECT_EQ(ScreenInstance.blend, 0);
    EXPECT_EQ(DeviceInstance->alpha, 1.0f);
    // A viewport, a 3D scene with its frame flag raised and texture mode 2 are all state that the
    // next flip must reset.
    SETVIEWPORT(5, 5, 10, 10);
    Rainbows3D scene(DeviceInstance);
    scene.frameFlag = 1;
    Scene3DInstance = &scene;
    Texture3DMode = 2;
    FLIPSCREEN();
    // The scene is detached before the local object is destroyed at the end of the test.
    Scene3DInstance = nullptr;
    EXPECT_EQ(ScreenInstance.viewW, Width);
    // 15,25 lay inside both the old rectangle and the viewport, so a 0 there shows the back buffer
    // was cleared.
    EXPECT_EQ(started::BackPixel(15, 25), 0);
    EXPECT_EQ(scene.frameFlag, 0);
    EXPECT_EQ(Texture3DMode, 0);
}

TEST_F(FrameCall, FlipScreenPollsTheButtons) {
    sim::SetButtons(sim::GpioButtons::kB);
    FLIPSCREEN();
    EXPECT_EQ(InputInstance->buttonBits, sim::GpioButtons::kB);
    InputInstance->sampleTouch = 0;
    sim::SetButtons(0);
    FLIPSCREEN();
    EXPECT_EQ(InputInstance->buttonBits, 0u);
    // Each flip samples the buttons and sets sampleTouch back to 1.
    EXPECT_EQ(InputInstance->sampleTouch, 1);
}

TEST_F(FrameCall, VolumeButtonsTogetherEndTheProgramUnlessSwitchedOff) {
    sim::SetButtons(sim::GpioButtons::kVolumeDown | sim::GpioButtons::kVolumeUp);
    // SETQUITKEY(0) switches the combination off, so this flip returns even with both volume
    // buttons held. Any nonzero argument, such as 0.5, switches it back on.
    SETQUITKEY(0);
    FLIPSCREEN();
    EXPECT_EQ(QuitComboEnabled, 0);
    SETQUITKEY(0.5);
    EXPECT_EQ(QuitComboEnabled, 1);
    // The threadsafe style re-runs the test binary for the child instead of only forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ErrorValue = 7;
            DebugOutput = 1;
            FLIPSCREEN();
            std::puts("went on");
        },
        testing::ExitedWithCode(0), testing::StartsWith("shutdown\n-End On Line\n0\n"));
}

// Fractions of a millisecond are dropped, and negative requests sleep 0. For example, 20.7 sleeps
// 20 and 0.9 sleeps nothing.
TEST(Sleep, SleepsWholeMillisecondsOnTheDeviceClock) {
    sim::SetClockMode(sim::ClockMode::Virtual);
    const struct {
        double ms;
        double slept;
    } cases[] = {{1500, 1500}, {20, 20}, {0.9, 0}, {-5, 0}, {20.7, 20}};
    for (const auto& c : cases) {
        const double before = DeviceTime();
        SLEEP(c.ms);
        EXPECT_NEAR(DeviceTime() - before, c.slept, 0.01) << c.ms;
    }
    const double before = DeviceTime();
    SleepMilliseconds(1001);
    EXPECT_NEAR(DeviceTime() - before, 1001, 0.01);
}

}  // namespace
