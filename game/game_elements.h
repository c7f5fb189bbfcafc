// Element access of the game's arrays with BASIC numbers as indices: each
// index is truncated toward zero, and an index outside the array ends the
// program with error 9 through the array's own check.
#pragma once

#include "core/number_conversion.h"

template <class Array>
auto& Element(Array& array, double i0, double i1 = 0, double i2 = 0) {
    return *array.at(TruncateToInt(i0), TruncateToInt(i1), TruncateToInt(i2));
}

// The whole part of a number, toward zero, as a BASIC number.
inline double WholePart(double value) { return TruncateToInt(value); }
