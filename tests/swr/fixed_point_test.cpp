/*
 * Checks the renderer's fixed-point helpers against hand-picked values and double-precision
 * references over random or stepped inputs: reciprocals, floor division with remainder,
 * table-based sine and cosine, and reciprocal square root and square root. The expectations pin
 * the conventions for 16.16 values. A zero argument yields 0x7fffffff from Reciprocal16,
 * Reciprocal24 and FixRsqrt, but 0 from FixReciprocal.
 */
#include "swr/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

TEST(FixedPoint, ReciprocalExamples)
{
    // The expected values follow 2^32 / a truncated. For example 0x30000 (3.0) gives 21845.33, so
    // 0x5555 from each reciprocal, and Reciprocal24(16) gives 2^28.
    EXPECT_EQ(swr::Reciprocal16(0x10000), 0x10000);
    EXPECT_EQ(swr::Reciprocal16(0x20000), 0x8000);
    EXPECT_EQ(swr::Reciprocal16(-0x10000), -0x10000);
    EXPECT_EQ(swr::Reciprocal16(0), 0x7fffffff);
    EXPECT_EQ(swr::Reciprocal16(0x30000), 0x5555);
    EXPECT_EQ(swr::Reciprocal24(0x30000), 21845);
    EXPECT_EQ(swr::Reciprocal24(0), 0x7fffffff);
    EXPECT_EQ(swr::Reciprocal24(16), 268435456);
    EXPECT_EQ(FixReciprocal(0), 0);
    EXPECT_EQ(FixReciprocal(0x30000), 0x5555);
}

TEST(FixedPoint, ReciprocalsFollowDoubleReference)
{
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes from 16 to 2^31 spread over the exponents.
        const int bits = 4 + static_cast<int>(random() % 27);
        // The leading bit at position bits plus random lower bits spread the magnitudes evenly
        // within each power of two.
        const auto magnitude = static_cast<std::int32_t>((std::uint32_t{1} << bits) | (random() & ((1u << bits) - 1)));
        const std::int32_t a = (random() & 1) ? -magnitude : magnitude;
        const double exact = 4294967296.0 / a;
        // A 3-bit seed (error below 1/8) squared by each of two Newton steps.
        const double tolerance = std::fabs(exact) / 4096 + 2.0;
        ASSERT_NEAR(swr::Reciprocal16(a), exact, tolerance) << a;
        ASSERT_NEAR(swr::Reciprocal24(a), exact, tolerance) << a;
    }
}

TEST(FixedPoint, FloorDivModMatchesFloorDivision)
{
    // Quotients round down and remainders are never negative for these positive divisors.
    // INT32_MIN / 3 is −715827882.67, so q = −715827883 and r = −2147483648 + 2147483649 = 1.
    const struct {
        std::int32_t n, d, q, r;
    } examples[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {INT32_MIN, 1, INT32_MIN, 0},
                    {INT32_MAX, 0x7fffffff, 1, 0}, {INT32_MIN, 3, -715827883, 1}};
    for (const auto& e : examples) {
        // Preset to 99 so an output the call leaves unwritten fails the check.
        std::int32_t q = 99, r = 99;
        swr::FloorDivMod(e.n, e.d, &q, &r);
        EXPECT_EQ(q, e.q) << e.n << " / " << e.d;
        EXPECT_EQ(r, e.r) << e.n << " / " << e.d;
    }
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        const auto n = static_cast<std::int32_t>(random());
        // Shifting by 0 to 30 bits spreads divisors over all magnitudes. The | 1 keeps them
        // non-zero and the mask keeps them positive.
        const auto d = static_cast<std::int32_t>((random() >> (random() % 31)) | 1) & 0x7fffffff;
        std::int32_t q = 0, r = 0;
        swr::FloorDivMod(n, d, &q, &r);
        const auto expected = static_cast<std::int64_t>(std::floor(static_cast<double>(n) / d));
        ASSERT_EQ(q, expected) << n << " / " << d;
        // Compared in 64 bits, where expected · d cannot overflow.
        ASSERT_EQ(static_cast<std::int64_t>(r), static_cast<std::int64_t>(n) - expected * d);
    }
}

TEST(FixedPoint, SineTableRows)
{
    const auto& table = FixSineTable();
    const struct {
        int index;
        std::uint16_t value;
    } rows[] = {{0, 0},         {1, 100},       {2, 201},       {3, 301},       {256, 25102}, {512, 46375},
                {768, 60575},   {1000, 65494},  {1021, 65534},  {1022, 65534},  {1023, 65534}};
    for (const auto& row : rows)
        EXPECT_EQ(table[row.index], row.value) << row.index;
    EXPECT_EQ(FixTwoPi, 411774);
    EXPECT_EQ(FixInvTwoPi, 10430);
}

TEST(FixedPoint, SineAndCosine)
{
    EXPECT_EQ(FixSin(0), 0);
    // In 16.16, 102943 and 205887 are about π/2 and π, and 34314 is about π/6, where the sine is
    // one half: 32767.
    EXPECT_EQ(FixSin(102943), 65534);
    EXPECT_EQ(FixCos(0), 65534);
    EXPECT_EQ(FixSin(205887), 0);
    EXPECT_EQ(FixSin(34314), 32767);
    const double pi = std::acos(-1.0);
    for (std::int32_t a = -FixTwoPi; a < FixTwoPi; a += 97) {
        if (a < 0) {
            ASSERT_EQ(FixSin(a), FixSin(a + FixTwoPi)) << a;
        }
        const double radians = a / 65536.0;
        // One table step is a 4096th of a turn; the truncated 1/(2π) adds a
        // little over a full turn.
        const double tolerance = 65536.0 * 2 * pi / 4096 + 20;
        ASSERT_NEAR(FixSin(a), 65536.0 * std::sin(radians), tolerance) << a;
        ASSERT_NEAR(FixCos(a), 65536.0 * std::cos(radians), tolerance) << a;
    }
    // C++ % keeps the dividend's sign, so INT32_MIN % FixTwoPi is negative. Adding one turn brings
    // it into [0, FixTwoPi).
    EXPECT_EQ(FixSin(INT32_MIN), FixSin(INT32_MIN % FixTwoPi + FixTwoPi));
}

TEST(FixedPoint, ReciprocalSquareRootAndSquareRoot)
{
    // 1/√4 = 0.5 would be 32768 and comes out one below it. 1/√2 · 65536 = 46340.95 rounds to
    // 46341.
    EXPECT_EQ(FixRsqrt(0x40000), 32767);
    EXPECT_EQ(FixRsqrt(0x20000), 46341);
    EXPECT_EQ(FixRsqrt(0x10000), 0x10000);
    EXPECT_EQ(FixRsqrt(0), 0x7fffffff);
    // Each step grows a by about an eighth, covering 16 up to 2^31 in roughly 160 steps.
    for (std::int64_t a = 16; a < 0x7fffffff; a = a * 9 / 8 + 1) {
        const double exact = 65536.0 / std::sqrt(a / 65536.0);
        ASSERT_NEAR(FixRsqrt(static_cast<std::int32_t>(a)), exact, exact * 1e-3 + 2) << a;
    }
    // Six Newton steps from (a + 1) / 2 settle for arguments up to about 64.
    for (std::int64_t a = 0x100; a < 0x400000; a = a * 9 / 8 + 1) {
        const double exact = 65536.0 * std::sqrt(a / 65536.0);
        ASSERT_NEAR(FixSqrt(static_cast<std::int32_t>(a)), exact, exact * 1e-2 + 2) << a;
    }
}

} // namespace
