// The graphics device, the input object and the archives created and opened
// the way start-up does it, on the simulated hand-held's virtual clock, with
// helpers to show a frame and read it back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/device_time.h"
#include "core/frame_commands.h"
#include "core/runtime_shutdown.h"
#include "files/bundle_archive.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"
#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_input.h"
#include "platform/vo2v_screen.h"
#include "sim/harness.h"

namespace started {

constexpr int Width = 320;
constexpr int Height = 240;

// The start-up steps that concern the device and the input, in their order;
// `archivePath` is where the archives point.
inline void StartDevice(const std::string& archivePath = ".") {
    sim::SetClockMode(sim::ClockMode::Virtual);
    sim::SetButtons(0);
    sim::SetTouch(false, 0, 0);
    testing::internal::CaptureStdout();
    DeviceInstance = new OpenGLRainbows;
    DeviceInstance->open("", Width, Height, 0, 60, 0, 0);
    InputInstance = new Vo2vInput;
    DeviceInstance->setFullScreen();
    InputInstance->open();
    CurrentFont = 0;
    CreateArchives(archivePath.c_str());
    CLEARSCREEN();
    FrameTimeNow = StartTime = FrameTimeLast = DeviceTime();
    DeviceInstance->endFrame();
    DeviceInstance->setViewport(0, 0, 0, 0);
    LOADFONT("", 0);
    LOADFONT("smalfont.bmp", 0);
    double sw, sh, fw, fh;
    GETSCREENSIZE(sw, sh);
    GETFONTSIZE(fw, fh);
    DRAWTEXT("Loading...", (sw - 10 * fw) * 0.5, (sh - fh) * 0.5);
    FLIPSCREEN();
    FrameTimeNow = StartTime = FrameTimeLast = DeviceTime();
    QuitComboEnabled = 1;
    testing::internal::GetCapturedStdout();
}

inline void StopDevice() {
    testing::internal::CaptureStdout();
    ShutdownRuntime();
    testing::internal::GetCapturedStdout();
    sim::SetButtons(0);
    sim::SetTouch(false, 0, 0);
}

class StartedRuntime : public ::testing::Test {
protected:
    void SetUp() override { StartDevice(); }
    void TearDown() override { StopDevice(); }
};

using Frame = std::vector<uint16_t>;

// Ends the frame with FLIPSCREEN and returns it as the display shows it.
inline Frame ShowFrame() {
    FLIPSCREEN();
    sim::AdvanceClock(20000);
    return sim::ShownFrame();
}

inline uint16_t& BackPixel(int x, int y) { return ScreenInstance.backBuffer[y * Width + x]; }

// Compares a frame with expected(x, y) and reports the first differences.
inline void ExpectFrame(const Frame& frame, const std::function<uint16_t(int, int)>& expected) {
    ASSERT_EQ(frame.size(), static_cast<size_t>(Width * Height));
    int differences = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const uint16_t want = expected(x, y);
            const uint16_t got = frame[y * Width + x];
            if (got != want && ++differences <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is 0x" << std::hex << got << ", expected 0x"
                              << want;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

inline bool Inside(int x, int y, int left, int top, int w, int h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

}  // namespace started
