#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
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
        const char* text;
    } cases[] = {
        {8, 2, 3.14159, "    3.14"},
        {2, 0, 7, " 7"},
        {0, 3, -0.5, "-0.500"},
        {-6, 1, 2.5, "2.5   "},
        {3, -2, 7.6, "  8"},  // negative decimals count as 0
        {3.9, 1.9, 1.25, "1.2"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FORMATNUMBER_S(c.width, c.decimals, c.value).cStr(), c.text)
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

}  // namespace
