// The built-in 5 × 6 pixel font: one word per character 32..127, bit
// (x + 5 × y) set for the glyph pixel at column x, row y.
#pragma once

#include <cstdint>

extern const uint32_t DefaultFontBits[96];
