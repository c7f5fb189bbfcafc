// The simulated display opened for a test, and helpers to paint and read the
// back buffer directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/vo2v_screen.h"
#include "sim/harness.h"

namespace display {

constexpr int Width = 320;
constexpr int Height = 240;

// Opens the display on a virtual clock (its messages kept off the output),
// with the whole screen as viewport and plain plotting.
inline void Open() {
    sim::SetClockMode(sim::ClockMode::Virtual);
    testing::internal::CaptureStdout();
    ScreenInstance.openHardware(0, Width, Height, 0);
    testing::internal::GetCapturedStdout();
    ScreenInstance.setBlend(0);
}

inline void SetViewport(int x, int y, int w, int h) {
    ScreenInstance.viewX = x;
    ScreenInstance.viewY = y;
    ScreenInstance.viewW = w;
    ScreenInstance.viewH = h;
}

inline uint16_t& Pixel(int x, int y) { return ScreenInstance.backBuffer[y * Width + x]; }

// A background that differs from pixel to pixel.
inline uint16_t Pattern(int x, int y) { return static_cast<uint16_t>(x * 7 + y * 331 + 1); }

inline void PaintPattern() {
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) Pixel(x, y) = Pattern(x, y);
    }
}

// Compares the whole back buffer with expected(x, y); reports the first few
// differences.
inline void ExpectScreen(const std::function<uint16_t(int, int)>& expected) {
    int differences = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            uint16_t want = expected(x, y);
            if (Pixel(x, y) != want && ++differences <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is 0x" << std::hex << Pixel(x, y)
                              << ", expected 0x" << want;
            }
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace display
