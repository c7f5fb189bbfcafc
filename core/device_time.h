// The device clock: the hand-held's system time in milliseconds, as a
// double with the microseconds as its fraction. Frame pacing, the frame
// timers and the random seed read it; only its differences matter, except
// for the seed.
#pragma once

#include <sys/time.h>

// Milliseconds since `origin` on the device's clock.
double DeviceTimeSince(const timeval& origin);

// Milliseconds on the graphics device's clock (since its timer origin, the
// epoch unless the device's timer was reset); the epoch without a device.
double DeviceTime();
