#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

TEST(NumberText, DoublesAndFloats) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1, "1"},
        {0.5, ".5"},
        {-0.25, "-.25"},
        {100000, "100000"},
        {1e20, "1.000000000e+20"},
        {3.14159265, "3.14159265"},
        {0, "0"},
        {1234567890, "1234567890"},
        {1e10, "1.000000000e+10"},
        {0.0001, ".0001"},
        {0.00001, "1.000000000e-05"},
        {1.0 / 3, ".3333333333"},
        {2.0 / 3, ".6666666667"},
        {123.456, "123.456"},
        {10, "10"},
        {-1e300, "-1.000000000e+300"},
        {4.9e-324, "4.940656458e-324"},
        {0.1f, ".1000000015"},
        {2.2f, "2.200000048"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(DynString(c.value).cStr(), c.text) << c.value;
        DynString assigned("old");
        assigned = c.value;
        EXPECT_STREQ(assigned.cStr(), c.text) << c.value;
    }
    EXPECT_STREQ(DynString(0.1f).cStr(), ".1000000015");
    EXPECT_STREQ(DynString(2.2f).cStr(), "2.200000048");
}

TEST(NumberText, NegativeZeroReadsZero) {
    const double negativeZero = -0.0;
    ASSERT_TRUE(std::signbit(negativeZero));
    EXPECT_STREQ(DynString(negativeZero).cStr(), "0");
    EXPECT_STREQ(DynString(-0.0f).cStr(), "0");
}

TEST(NumberText, FormatNumberLeavesZeroAsPointZero) {
    char buffer[kNumberTextSize];
    EXPECT_STREQ(FormatNumber(0.0, 10, buffer), ".0");
    EXPECT_STREQ(FormatNumber(2.5, 10, buffer), "2.5");
}

TEST(NumberText, FormatNumberCommand) {
    const struct {
        double width, decimals, value;
        std::string text;
    } cases[] = {
        {8, 2, 3.14159, "    3.14"},
        {2, 0, 7, " 7"},
        {0, 3, -0.5, "-0.500"},
        {-6, 1, 2.5, "2.5   "},
        {3, -2, 7.6, "  8"},  // negative decimals count as 0
        {3.9, 1.9, 1.25, "1.2"},
        // A field wider than the bound keeps its number and loses padding.
        {5000, 2, 3.14159, std::string(kFormatNumberMaxLength - 4, ' ') + "3.14"},
        {-5000, 2, 3.14159, "3.14" + std::string(kFormatNumberMaxLength - 4, ' ')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FORMATNUMBER_S(c.width, c.decimals, c.value).cStr(), c.text)
            << c.width << " " << c.decimals << " " << c.value;
    }
    DynString small = FORMATNUMBER_S(8, 2, 1);
    EXPECT_EQ(small.capacity, 512u);
    EXPECT_EQ(small.length, 8u);

    // Texts past the block's 511 characters get a larger block, not an overrun.
    DynString wide = FORMATNUMBER_S(2000, 0, 1);
    EXPECT_EQ(wide.length, 2000u);
    EXPECT_EQ(wide.cStr()[1999], '1');
    DynString precise = FORMATNUMBER_S(0, 600, 1e300);
    EXPECT_EQ(precise.length, 301u + 1 + 600);
}

// The whole text printf writes for the field, for fields small enough to build.
std::string WholeField(int width, int decimals, double value) {
    const int n = std::snprintf(nullptr, 0, "%*.*f", width, decimals, value);
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(&text[0], text.size(), "%*.*f", width, decimals, value);
    text.resize(size_t(n));
    return text;
}

std::string FormatNumberText(double width, double decimals, double value) {
    const DynString text = FORMATNUMBER_S(width, decimals, value);
    EXPECT_LE(text.length, kFormatNumberMaxLength);
    return std::string(text.cStr(), text.length);
}

// The field printf writes, cut to the bound: padding goes first, then the
// number's last characters.
std::string BoundedField(int width, int decimals, double value) {
    const std::string whole = WholeField(width, decimals, value);
    if (whole.size() <= kFormatNumberMaxLength) return whole;
    const std::string number = WholeField(0, decimals, value);
    if (number.size() >= kFormatNumberMaxLength) return number.substr(0, kFormatNumberMaxLength);
    const std::string padding(kFormatNumberMaxLength - number.size(), ' ');
    return width < 0 ? number + padding : padding + number;
}

TEST(NumberText, FormatNumberCutsALongFieldsPaddingAndThenItsLastCharacters) {
    const std::string whole = WholeField(0, 1074, 4.9e-324);  // every decimal of the smallest double
    EXPECT_EQ(whole.back(), '5');  // its last decimal is not 0: all of them count
    EXPECT_EQ(FormatNumberText(0, 1074, 4.9e-324), whole);

    const double widths[] = {0, 3, 4094, 4095, 4096, 4400, 5000, -4095, -4096, -5000};
    const double decimals[] = {0, 2, 1074, 4092, 4093, 4094, 4095, 5000};
    const double values[] = {1, -1, 0.5, 1e300, -DBL_MAX, 4.9e-324, INFINITY, -INFINITY, NAN};
    for (const double w : widths) {
        for (const double d : decimals) {
            for (const double v : values) {
                ASSERT_EQ(FormatNumberText(w, d, v), BoundedField(int(w), int(d), v)) << w << " " << d << " " << v;
            }
        }
    }
}

TEST(NumberText, FormatNumberWithExtremeWidthsAndDecimalsStaysBounded) {
    const double huge[] = {1e300, INFINITY, 2147483648.0, 4294967296.0};
    const std::string blanks(kFormatNumberMaxLength, ' ');
    for (const double h : huge) {
        // Right-aligned in a field wider than the bound: blanks, then the number.
        EXPECT_EQ(FormatNumberText(h, 2, 7), blanks.substr(4) + "7.00") << h;
        // Left-aligned: the number, then blanks up to the bound.
        EXPECT_EQ(FormatNumberText(-h, 2, 7), "7.00" + blanks.substr(4)) << h;
        // More decimals than the bound: the number's first characters.
        EXPECT_EQ(FormatNumberText(0, h, 1), "1." + std::string(kFormatNumberMaxLength - 2, '0')) << h;
        EXPECT_EQ(FormatNumberText(h, h, 1e300), WholeField(0, 5000, 1e300).substr(0, kFormatNumberMaxLength)) << h;
        EXPECT_EQ(FormatNumberText(h, h, NAN), blanks.substr(3) + WholeField(0, 0, NAN)) << h;
        EXPECT_EQ(FormatNumberText(-h, -h, -INFINITY), "-inf" + blanks.substr(4)) << h;
    }
    EXPECT_EQ(FormatNumberText(-2147483648.0, 0, 5), "5" + blanks.substr(1));
    EXPECT_EQ(FormatNumberText(NAN, NAN, 2.5), "2");  // NaN counts as 0; printf rounds half to even
}

}  // namespace
