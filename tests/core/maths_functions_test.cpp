#include "core/maths_functions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/isaac_random.h"

namespace {

TEST(MathsFunctions, DegreeTrigonometry) {
    EXPECT_DOUBLE_EQ(SIN(90), 1);
    EXPECT_DOUBLE_EQ(COS(180), -1);
    EXPECT_NEAR(TAN(45), 1, 1e-15);
    EXPECT_DOUBLE_EQ(ATAN(1, 1), 45);
    EXPECT_DOUBLE_EQ(ATAN(1, -1), 135);
    EXPECT_DOUBLE_EQ(ATAN(0, -1), 180);
    EXPECT_DOUBLE_EQ(ATAN(-1, 0), -90);
    EXPECT_EQ(ASIN(2), 90);
    EXPECT_EQ(ASIN(-1), -90);
    EXPECT_DOUBLE_EQ(ASIN(0.5), 30);
    EXPECT_EQ(ACOS(-3), 180);
    EXPECT_EQ(ACOS(1), 0);
    EXPECT_DOUBLE_EQ(ACOS(0), 90);
}

TEST(MathsFunctions, PowersAndAbsolute) {
    EXPECT_EQ(POW(2, 10), 1024);
    EXPECT_EQ(SQR(81), 9);
    EXPECT_TRUE(std::isnan(SQR(-1)));
    EXPECT_EQ(ABS(-2), 2);
    EXPECT_EQ(ABS(3), 3);
    EXPECT_TRUE(std::signbit(ABS(-0.0)));
}

TEST(MathsFunctions, Mod) {
    const struct {
        double a, b, result;
    } cases[] = {
        {7, 3, 1},   {-7, 3, -1},   {7, -3, 1},           {7.9, 3.9, 1},
        {5, 0, 0},   {5, 0.5, 0},   {INT_MIN, -1, 0},     {1e12, 7, INT_MAX % 7},
        {NAN, 3, 0}, {-1e12, 5, -3},
    };
    for (const auto& c : cases) EXPECT_EQ(MOD(c.a, c.b), c.result) << c.a << " mod " << c.b;
}

TEST(MathsFunctions, BoxOverlap) {
    EXPECT_EQ(BOXOVERLAP(0, 0, 10, 10, 10, 0, 5, 5), 1);   // edges touch
    EXPECT_EQ(BOXOVERLAP(0, 0, 10, 10, 11, 0, 5, 5), 0);
    EXPECT_EQ(BOXOVERLAP(10, 10, -10, -10, 0, 0, 1, 1), 1);  // negative sizes
    EXPECT_EQ(BOXOVERLAP(0, 0, 10, 10, 0, 11, 5, 5), 0);
    EXPECT_EQ(BOXOVERLAP(0, 0, 10, 10, 2, 2, 1, 1), 1);     // inside
}

// The published ISAAC test: all-zero seed words through the published
// initialisation; the second batch starts with these words.
TEST(IsaacRandom, BatchMatchesThePublishedGenerator) {
    Isaac = IsaacState();
    uint32_t w[8];
    for (uint32_t& word : w) word = 0x9e3779b9u;
    for (int i = 0; i < 4; ++i) IsaacMix(w);
    for (int pass = 0; pass < 2; ++pass) {
        for (int block = 0; block < 256; block += 8) {
            for (int k = 0; k < 8; ++k) w[k] += pass == 0 ? Isaac.results[block + k] : Isaac.memory[block + k];
            IsaacMix(w);
            for (int k = 0; k < 8; ++k) Isaac.memory[block + k] = w[k];
        }
    }
    IsaacGenerate();
    EXPECT_EQ(IsaacGenerate(), 0xf650e4c8u);
    EXPECT_EQ(Isaac.results[1], 0xe448e96du);
    EXPECT_EQ(Isaac.results[255], Isaac.b);
}

// The seeding mixes in the last batch's results, which are all 0 only in a
// new process: start each seeding from there.
void SeedNewProcess(int32_t seed) {
    Isaac = IsaacState();
    IsaacSeed(seed);
}

TEST(IsaacRandom, StartUpSeedGivesTheSameSequenceEveryRun) {
    SeedNewProcess(2147483647);
    EXPECT_EQ(Isaac.count, 256);
    const std::vector<double> expected = {799, 973, 491, 737, 611, 318};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(RND(1000), expected[i]) << i;

    // A second seeding in the same process starts elsewhere.
    IsaacSeed(2147483647);
    EXPECT_NE(RND(1000), expected[0]);
}

TEST(IsaacRandom, RndRange) {
    SeedNewProcess(2147483647);
    const uint32_t before = Isaac.c;
    EXPECT_EQ(RND(0), 0);
    EXPECT_EQ(RND(-4), 0);
    EXPECT_EQ(Isaac.c, before);  // no batch for n <= 0
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(RND(0.5), 0);
        const double bit = RND(1);
        EXPECT_TRUE(bit == 0 || bit == 1);
    }
    // From 2^32 - 1 on, the drawn word comes back whole.
    SeedNewProcess(1);
    const double whole = RND(5e9);
    SeedNewProcess(1);
    EXPECT_EQ(whole, IsaacGenerate());
}

}  // namespace
