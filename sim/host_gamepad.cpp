/*
 * Turns SDL joystick events into the hand-held's button word. Handle keeps the latest state of
 * axes 0 and 1, hat 0 and the mapped buttons, and ButtonWord combines them on demand. For each
 * axis the hat, when pressed, takes precedence over the stick.
 */
#include "sim/host_gamepad.h"

#include "sim/gpio_buttons.h"

namespace sim {

namespace {

// An axis counts only past this magnitude (SDL axis values run from -32768 to 32767), so 16000
// reads as 0 and 16001 as 1.
constexpr int kDeadZone = 16000;

// Indexed by SDL button number. Entry 8 is 0, so button 8 sets and clears nothing. Handle's bound
// check ignores buttons 10 and up.
constexpr uint32_t kPadButtons[] = {
    GpioButtons::kA, GpioButtons::kB,      GpioButtons::kX,     GpioButtons::kY,
    GpioButtons::kL, GpioButtons::kR,      GpioButtons::kSelect, GpioButtons::kStart,
    0,               GpioButtons::kClick,
};

int Direction(int value) { return value < -kDeadZone ? -1 : value > kDeadZone ? 1 : 0; }

}  // namespace

void HostGamepad::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_JOYAXISMOTION:
            if (event.jaxis.axis == 0) axisX_ = Direction(event.jaxis.value);
            if (event.jaxis.axis == 1) axisY_ = Direction(event.jaxis.value);
            break;
        case SDL_JOYHATMOTION:
            if (event.jhat.hat != 0) break;
            // A diagonal hat value has two direction bits set, so SDL_HAT_RIGHTDOWN gives x 1 and
            // y 1.
            hatX_ = (event.jhat.value & SDL_HAT_RIGHT) ? 1 : (event.jhat.value & SDL_HAT_LEFT) ? -1 : 0;
            hatY_ = (event.jhat.value & SDL_HAT_DOWN) ? 1 : (event.jhat.value & SDL_HAT_UP) ? -1 : 0;
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (event.jbutton.button < sizeof kPadButtons / sizeof kPadButtons[0]) {
                uint32_t bit = kPadButtons[event.jbutton.button];
                buttons_ = event.type == SDL_JOYBUTTONDOWN ? buttons_ | bit : buttons_ & ~bit;
            }
            break;
        default:
            break;
    }
}

uint32_t HostGamepad::ButtonWord() const {
    // Each axis is chosen on its own: a hat pushed right with the stick pushed down gives h 1 from
    // the hat and v 1 from the stick.
    int h = hatX_ != 0 ? hatX_ : axisX_;
    int v = hatY_ != 0 ? hatY_ : axisY_;
    return buttons_ | GpioButtons::StickBit(h, v);
}

}  // namespace sim
