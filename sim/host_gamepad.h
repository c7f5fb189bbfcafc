// A host game pad (the first one SDL finds) as the hand-held's controls: the
// left stick or the hat is the stick (one direction bit, diagonals included);
// buttons by position: 0 A, 1 B, 2 X, 3 Y, 4 L, 5 R, 6 Select, 7 Start,
// 9 stick click.
#pragma once

#include <SDL/SDL_events.h>

#include <cstdint>

namespace sim {

class HostGamepad {
public:
    // Takes a joystick event; other events are ignored.
    void Handle(const SDL_Event& event);
    // The button word of the pad's state now.
    uint32_t ButtonWord() const;

private:
    uint32_t buttons_ = 0;
    int axisX_ = 0, axisY_ = 0;  // -1, 0 or 1 each
    int hatX_ = 0, hatY_ = 0;
};

}  // namespace sim
