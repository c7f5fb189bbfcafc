// The routine collection's set-up and input layer: the key codes of the
// hand-held's controls, per-frame press and release edges for all 256 key
// codes, and small waiting routines.
#pragma once

#include "core/dyn_string.h"
#include "core/number_array.h"

// Per key code 0..255: 1 when the code was down at the last QrnUpdateKeys.
extern NumberArray QrnKeyDown;
// Per key code 0..255: 2 went down in the last update, 1 held since an
// earlier one, -1 went up in the last update, 0 up.
extern NumberArray QrnKeyState;

// The key code of each control; 0 until QrnInit or QrnSetKeyCodes runs.
extern double QrnCodeNone;
extern double QrnCodeEsc;
extern double QrnCodeVolumeDown;
extern double QrnCodeVolumeUp;
extern double QrnCodeSelect;
extern double QrnCodeStart;
extern double QrnCodeR;
extern double QrnCodeL;
extern double QrnCodeY;
extern double QrnCodeX;
extern double QrnCodeB;
extern double QrnCodeA;
extern double QrnCodeRight;
extern double QrnCodeLeft;
extern double QrnCodeDown;
extern double QrnCodeUp;
extern double QrnCodeClick;

// 1 when QrnInit was asked to use the pointer (touch screen).
extern double QrnUsePointer;
// The collection's identification.
extern DynString QrnBanner;

// The set-up: pointer use, the font, the key codes, the on-screen keyboard.
double QrnInit(double usePointer);
double QrnSetKeyCodes();
// One tracking pass over key codes 0..255 in increasing order.
double QrnUpdateKeys();
// The tracked state of the code (truncated): 2, 1, -1 or 0.
double QrnKeyFlag(double code);
double QrnResetKeys();
// Returns once one pass over the codes 0..255 finds none down; no frames.
double QrnWaitKeysReleased();
// Returns once the pointer's first button is up.
double QrnWaitMouseRelease();
// Busy-waits ms milliseconds on GETMILLISECONDS; no frames, no input.
double QrnWaitMs(double ms);
