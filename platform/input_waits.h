// Waiting for the player without drawing: the any-input probe and the
// commands that wait on it for a key or a touch.
#pragma once

// Returns as soon as any input is seen (a key code down, a change of the
// pointer or the pen, a joystick button, axis or hat), at the latest after 15
// passes of a few microseconds. Ends the program when the device is inactive
// or, while the quit combination is enabled, volume down and up are held.
void PollAnyInput();
// Waits for a new key character and uses it up.
void WAITKEY();
// Waits until the pen is up, then until it touches.
void WAITMOUSEBUTTON();
