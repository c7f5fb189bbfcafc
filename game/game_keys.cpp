/*
 * Reads keys through KEYSTATE, where only a state of exactly 1 counts as down; the waits spin
 * without drawing, and the menu step moves once per press.
 */
#include "game/game_keys.h"

#include "game/qrn_keys.h"
#include "platform/input_commands.h"

bool KeyDown(double code) { return KEYSTATE(code) == 1; }

void WaitForKey(double code) {
    while (!KeyDown(code)) {
    }
}

void WaitForKeyRelease(double code) {
    while (KeyDown(code)) {
    }
}

void StepMenuChoice(double& choice, double& latch, double last) {
    if (KeyDown(QrnCodeUp) && latch == 0) {
        choice = choice - 1;
        if (choice < 0) choice = last;
        latch = 1;
    }
    if (KeyDown(QrnCodeDown) && latch == 0) {
        choice = choice + 1;
        if (choice > last) choice = 0;
        latch = 1;
    }
    // Holding either key keeps the latch set, so the choice cannot move again.
    if (!KeyDown(QrnCodeDown) && !KeyDown(QrnCodeUp)) latch = 0;
}
