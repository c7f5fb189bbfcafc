// The on-screen keyboard: 58 keys in five rows, moved over with the stick and
// pressed with B, with shift, caps lock, delete, escape and enter. It draws
// over the screen saved by QrnSaveScreen and runs its own frames.
#pragma once

#include "core/dyn_string.h"
#include "core/typed_array.h"

struct KeyboardKey {
    DynString caption;   // shown and typed without shift
    DynString shifted;   // shown and typed with shift or caps lock
    double x = 0;        // top-left corner relative to the keyboard's origin (22, 134)
    double y = 0;
    double plainAllowed = 0;  // usable in the restricted mode without shift
    double shiftAllowed = 0;  // usable in the restricted mode with shift or caps lock
    double up = 0;            // the key the cursor goes to with the stick up
    double down = 0;          // ... and down
};

// Keys 0..57 are used; dimensioned by the program body.
extern TypedArray<KeyboardKey> QrnKeyboardKeys;
// The pause in milliseconds after every keyboard action (175): the speed at
// which a held control repeats.
extern double QrnRepeatDelay;

// Writes keys 0..57 of QrnKeyboardKeys.
double QrnBuildKeyboard();
// Runs the keyboard until Enter (the typed text) or Esc (the empty text).
// restrict 1: only the keys allowed for the current shift layer are usable.
// maxLength: the most characters the character keys may type. tabKey 1:
// the left Shift key reads "Tab" and does nothing. firstStyle 0 selects the
// second look.
DynString QrnKeyboardInput(double restrict, double maxLength, double tabKey, double firstStyle);
