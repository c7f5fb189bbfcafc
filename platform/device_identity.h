// The hand-held's identity: a text in a small memory on the system-on-chip's
// I2C bus, read through the I2C controller's registers; the drive identity of
// "/dev/hda" stands in where that memory cannot be read.
#pragma once

#include <cstddef>

#include "core/dyn_string.h"

// Bytes of the identity in the I2C memory, and the buffer they are read into.
constexpr int kDeviceIdLength = 24;
constexpr int kDeviceIdBufferSize = 32;

// Reads the identity into `buffer` (kDeviceIdBufferSize bytes, NUL-terminated
// after each byte read). 1 when all of it arrived, 0 when the bus did not
// answer or the registers are not mapped.
int ReadDeviceId(char* buffer);
// Waits for the controller's step-done bit, at most 10,000,000 reads: 1 when
// it came.
int WaitI2cStatus();

// The identity as SYSTEMINFO$ answers it: the I2C text, else the drive's
// identity text, else "FA17ED".
DynString DeviceIdentity();
