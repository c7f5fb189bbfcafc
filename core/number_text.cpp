#include "core/number_text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/number_conversion.h"

char* FormatNumber(double value, int precision, char* buffer) {
    precision = std::clamp(precision, 1, 17);
    std::snprintf(buffer, kNumberTextSize, "%-#.*g", precision, value);

    char* digits = buffer[0] == '-' ? buffer + 1 : buffer;
    if (digits[0] == '0' && digits[1] == '.') {
        std::memmove(digits, digits + 1, std::strlen(digits + 1) + 1);
    }
    if (char* exponent = std::strchr(digits, 'e')) {
        if (exponent > digits && exponent[-1] == '.') {
            std::memmove(exponent - 1, exponent, std::strlen(exponent) + 1);
        }
        return buffer;
    }
    size_t length = std::strlen(buffer);
    while (length > 2 && buffer[length - 1] == '0') buffer[--length] = '\0';
    if (length > 0 && buffer[length - 1] == '.') buffer[--length] = '\0';
    return buffer;
}

DynString FORMATNUMBER_S(double width, double decimals, double value) {
    // printf cannot take the negation of INT_MIN as a left-justified width.
    const int fieldWidth = std::max(TruncateToInt(width), -INT_MAX);
    const int places = std::max(TruncateToInt(decimals), 0);

    DynString result;
    result.reserve(256);
    int written = std::snprintf(result.data, result.capacity, "%*.*f", fieldWidth, places, value);
    if (written >= 0 && static_cast<uint32_t>(written) >= result.capacity) {
        // A wide field or many decimals: make the block as large as the text.
        result.reserve(static_cast<uint32_t>(written));
        written = std::snprintf(result.data, result.capacity, "%*.*f", fieldWidth, places, value);
    }
    if (written < 0) result.data[0] = '\0';
    result.recountLength();
    return result;
}
