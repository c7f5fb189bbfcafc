// The game's polling of the hand-held's controls through KEYSTATE: waits that
// show no frames (the screen keeps the last picture), the vertical-menu step
// and screens shown until B is pressed.
#pragma once

#include "core/frame_commands.h"
#include "game/qrn_keys.h"

// Returns once the key is down.
void WaitForKey(double code);
// Returns once the key is up.
void WaitForKeyRelease(double code);
// 1 while the key is down.
bool KeyDown(double code);

// One frame of a vertical menu of entries 0..last: up or down moves `choice`
// by one, wrapping around, once per press; `latch` holds 1 until both are
// released.
void StepMenuChoice(double& choice, double& latch, double last);

// Shows a frame drawn by `draw` each frame until B is down, then waits until
// B is released.
template <class Draw>
void ShowFramesUntilB(Draw draw) {
    while (!KeyDown(QrnCodeB)) {
        draw();
        FLIPSCREEN();
    }
    WaitForKeyRelease(QrnCodeB);
}
