/*
 * Turns SDL key events into the hand-held's button word. The arrows are kept as four held flags
 * and other keys set or clear bits from a table. ButtonWord turns the arrows into -1, 0 or 1 per
 * axis and hands them to StickBit.
 */
#include "sim/host_keyboard.h"

#include "sim/gpio_buttons.h"

namespace sim {

namespace {

struct KeyButton {
    SDLKey key;
    uint32_t bit;
};

constexpr KeyButton kKeys[] = {
    {SDLK_x, GpioButtons::kB},           {SDLK_z, GpioButtons::kA},
    {SDLK_a, GpioButtons::kX},           {SDLK_s, GpioButtons::kY},
    {SDLK_RETURN, GpioButtons::kStart},
    {SDLK_BACKSPACE, GpioButtons::kSelect}, {SDLK_q, GpioButtons::kL},
    {SDLK_w, GpioButtons::kR},           {SDLK_PAGEUP, GpioButtons::kVolumeUp},
    {SDLK_PAGEDOWN, GpioButtons::kVolumeDown}, {SDLK_SPACE, GpioButtons::kClick},
};

}  // namespace

void HostKeyboard::SetKey(SDLKey key, bool down) {
    switch (key) {
        case SDLK_UP: up_ = down; return;
        case SDLK_DOWN: down_ = down; return;
        case SDLK_LEFT: left_ = down; return;
        case SDLK_RIGHT: right_ = down; return;
        default: break;
    }
    // The whole table is scanned without stopping. Each key appears once, so a key changes at most
    // one bit, and a release clears the bit its press set.
    for (const KeyButton& k : kKeys) {
        if (k.key != key) continue;
        if (down)
            buttons_ |= k.bit;
        else
            buttons_ &= ~k.bit;
    }
}

uint32_t HostKeyboard::ButtonWord() const {
    // Opposite arrows subtract to zero: left and right held together give 1 - 1 = 0 horizontally.
    return buttons_ | GpioButtons::StickBit((right_ ? 1 : 0) - (left_ ? 1 : 0),
                                            (down_ ? 1 : 0) - (up_ ? 1 : 0));
}

}  // namespace sim
