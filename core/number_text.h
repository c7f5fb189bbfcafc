// How numbers become text where no format is given, and FORMATNUMBER$.
#pragma once

#include <cstdint>

#include "core/dyn_string.h"

// Room FormatNumber needs in its buffer for any precision it accepts.
constexpr int kNumberTextSize = 32;

// Writes the value with `precision` significant digits (1 to 17; every caller
// passes 10) into `buffer` (kNumberTextSize bytes): no zero before the point,
// no trailing zeros or point; exponent form outside 1e-4 <= |value| < 1e10.
// Zero comes out as ".0": the DynString conversions turn it into "0".
char* FormatNumber(double value, int precision, char* buffer);

// The longest text FORMATNUMBER$ gives; longer texts are cut to this many
// characters. It has room for every digit of any double with the decimals
// that write it exactly (kMaxExactDecimals) and its sign and point.
constexpr uint32_t kFormatNumberMaxLength = 4095;
// The most decimals a double's exact value has (the smallest subnormal, 2^-1074).
constexpr uint32_t kMaxExactDecimals = 1074;

// The value with a fixed number of decimals (negative counts as 0), padded
// with blanks on the left to `width` characters (on the right when the width
// is negative). A longer text than kFormatNumberMaxLength loses blanks first,
// then the number's last characters.
DynString FORMATNUMBER_S(double width, double decimals, double value);
