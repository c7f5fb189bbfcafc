// The BASIC commands that read the player: PC key codes and key characters
// made from the hand-held's buttons, one joystick, and the touch screen as a
// mouse. Commands that do not poll read the button word of the last poll
// (FLIPSCREEN renews it every frame). Without an input object they report no
// input.
#pragma once

#include "core/dyn_string.h"

// 1 while the PC key code (modulo 256) is down; polls the buttons first.
double KEYSTATE(double code);
// A newly pressed key character as one-character text, or "".
DynString READKEY_S();

// Joystick commands; the joystick number is taken modulo 256 and the
// hand-held serves one joystick whatever the number.
// A button byte 0..255 (0 for buttons outside 0..31).
double JOYBUTTON(double joystick, double button);
// Axes -1..1.
double JOYX(double joystick);
double JOYY(double joystick);
double JOYZ(double joystick);
double JOYRX(double joystick);
double JOYRY(double joystick);
double JOYRZ(double joystick);
// The first point-of-view hat: right 1, left -1 (X); up -1, down 1 (Y).
double JOYHATX(double joystick);
double JOYHATY(double joystick);
// Joystick 0: x and y as -1, 0 or 1, and buttons 0 and 1.
void JOYSTATE(double& x, double& y, double& b1, double& b2);
DynString JOYNAME_S(double joystick);
double JOYCOUNT();
void JOYEFFECT(double joystick, double strength1, double strength2, double strength3);

// Reads the touch screen, limits the pointer to the screen and returns its
// position and the pen state (b1) and second button (b2) as 1/0.
void READMOUSE(double& x, double& y, double& b1, double& b2);
// Reads the touch screen: 0 dx, 1 dy, 2 wheel, 3..5 buttons 1..3; 0 for
// other n or a failed read.
double MOUSEVALUE(double n);
// Only recorded: nothing draws a pointer.
void SHOWPOINTER(double on);
// Moves the pointer (not limited to the screen).
void SETMOUSEPOSITION(double x, double y);

// The touch read of READMOUSE (the pointer limited to the screen); false
// without an input object.
bool ReadPointer(double& x, double& y, double& b1, double& b2);
