// The host keyboard as the hand-held's controls. Arrow keys are the stick:
// one arrow gives its direction bit, two neighbouring arrows together give
// only the diagonal bit, as the stick does (opposite arrows cancel). X is B,
// Z is A, A is X, S is Y, Enter is Start, Backspace is Select, Q is L, W is R,
// Page Up and Page Down are volume up and down, Space is the stick click.
#pragma once

#include <SDL/SDL_keysym.h>

#include <cstdint>

namespace sim {

class HostKeyboard {
public:
    // A key went down or up; keys without a control are ignored.
    void SetKey(SDLKey key, bool down);
    // The button word of the keys held now.
    uint32_t ButtonWord() const;

private:
    uint32_t buttons_ = 0;  // held keys' non-stick bits
    bool up_ = false, down_ = false, left_ = false, right_ = false;
};

}  // namespace sim
