// The per-frame call and the timers. FLIPSCREEN ends every frame: it moves
// the frame clock on, polls the buttons, ends the program on the quit
// combination, lets the graphics device show the frame and wait for the next
// deadline, and prepares the next frame.
#pragma once

#include <cstdint>

// DeviceTime at the last FLIPSCREEN (or at the end of start-up), the value
// before it, and the end of start-up.
extern double FrameTimeNow;
extern double FrameTimeLast;
extern double StartTime;
// When set, joystick buttons 7 and 8 (volume down and up) held together end
// the program.
extern uint8_t QuitComboEnabled;

void FLIPSCREEN();
void SETQUITKEY(double flag);
// Milliseconds between the last two frames; 1 when that is not positive.
double GETFRAMETIME();
// Milliseconds since the end of start-up.
double GETMILLISECONDS();
// Sleeps ms milliseconds, truncated toward zero; nothing for 0 or less.
void SLEEP(double ms);
void SleepMilliseconds(uint32_t ms);
