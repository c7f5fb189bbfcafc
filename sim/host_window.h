// The presenter's desktop window (SDL 1.2): shows the displayed frame at an
// integer scale and turns the host keyboard, game pad and mouse into the
// hand-held's button word and touch pen. Closing the window ends the process
// (exit 0).
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <vector>

#include "sim/gpio_buttons.h"
#include "sim/host_gamepad.h"
#include "sim/host_keyboard.h"
#include "sim/touch_panel.h"

namespace sim {

class HostWindow {
public:
    explicit HostWindow(int scale) : scale_(scale) {}

    // Shows a 320 x 240 frame, opening the window on first use. When no
    // window can be opened this says so once and the run goes on headless.
    void Present(const std::vector<uint16_t>& frame);

    // Handles the window's pending events, at most every few milliseconds of
    // host time. Keyboard and mouse drive the given devices when they are not
    // null; closing the window ends the process.
    void PumpEvents(GpioButtons* buttons, TouchPanel* touch);

    // True once no window could be opened or SDL's video was shut down
    // under it: the run goes on without one.
    bool Failed() const { return failed_; }

private:
    bool Open();

    int scale_;
    bool failed_ = false;  // no window now and none to open
    SDL_Surface* screen_ = nullptr;
    std::vector<uint32_t> colours_;  // RGB565 to the window's pixel format
    HostKeyboard keyboard_;
    HostGamepad gamepad_;
    uint32_t lastPump_ = 0;
};

}  // namespace sim
