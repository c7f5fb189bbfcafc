// How the 3D commands take their BASIC number arguments, beyond the integer
// conversions of core/number_conversion.h.
#pragma once

#include <cstdint>

#include "core/number_conversion.h"

inline float ArgumentToFloat(double value) { return static_cast<float>(value); }

// Width of a 3D line or size of a 3D dot: 1 to 512. NaN counts as 1.
inline float ArgumentToDrawSize(double value) {
  if (!(value >= 1.0)) return 1.0f;
  if (value > 512.0) return 512.0f;
  return static_cast<float>(value);
}

// A number 0.0 to 1.0 as a byte 0 to 255: the low 8 bits of value × 255
// taken as unsigned (0.5 gives 127, 2.0 gives 254, negatives 0).
inline uint8_t ArgumentToByteLevel(double value) {
  return static_cast<uint8_t>(TruncateToUnsigned(value * 255.0) & 0xFF);
}
