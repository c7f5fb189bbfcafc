#include "core/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    // A field longer than kFormatNumberMaxLength loses its padding first and
    // then the number's last characters, so larger widths and decimals need
    // not be formatted at all. Every double is written exactly with
    // kMaxExactDecimals decimals, so further decimals are zeros past the kept
    // part of the text.
    static_assert(kFormatNumberMaxLength >= kMaxExactDecimals, "the cut text would lose digits");
    const int64_t fieldWidth = TruncateToInt(width);
    const int places = std::clamp(TruncateToInt(decimals), 0, static_cast<int>(kFormatNumberMaxLength));

    // Sign, 309 integral digits, the point and the decimals.
    char number[kFormatNumberMaxLength + 320];
    int written = std::snprintf(number, sizeof number, "%.*f", places, value);
    if (written < 0) written = 0;
    const int64_t zeros = std::isfinite(value) ? int64_t{TruncateToInt(decimals)} - places : 0;
    const int64_t numberLength = written + std::max<int64_t>(zeros, 0);
    const auto digits = static_cast<uint32_t>(std::min<int64_t>(numberLength, kFormatNumberMaxLength));
    const auto blanks = static_cast<uint32_t>(
        std::clamp<int64_t>(std::abs(fieldWidth) - numberLength, 0, kFormatNumberMaxLength - digits));
    const uint32_t length = digits + blanks;

    DynString result;
    char* text = result.buffer(std::max(length, 256u));
    const uint32_t lead = fieldWidth > 0 ? blanks : 0;
    std::memset(text, ' ', lead);
    std::memcpy(text + lead, number, digits);
    std::memset(text + lead + digits, ' ', length - lead - digits);
    text[length] = '\0';
    result.recountLength();
    return result;
}
