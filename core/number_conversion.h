// How a BASIC number (a double) becomes a machine integer: truncation toward
// zero, saturating at the limits of the target type; NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

// Negative values and NaN give 0, values of 2^32 and more give 4294967295.
inline uint32_t TruncateToUnsigned(double value) {
    if (std::isnan(value) || value <= 0.0) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(value);
}
