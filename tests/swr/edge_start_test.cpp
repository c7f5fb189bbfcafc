// The edge set-up's single division against the two 64-bit floor divisions
// it replaces, over random edges and the extremes of the coordinate range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>

#include "swr/pipelines/edge_start.h"

namespace {

// Rounds the quotient down instead of toward zero as C++ division does. It tests only the sign of
// n, so it expects a positive d, which every denominator 16·dy here is. Example: n = −7, d = 2
// gives q = −3 with remainder −1, so the result is −4.
std::int64_t FloorDiv(std::int64_t n, std::int64_t d)
{
    const std::int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

void ExpectAsDivided(std::int32_t xa, std::int32_t ya, std::int32_t xb, std::int32_t yb)
{
    // This is the first pixel row whose sample 16·row is not above ya. The arithmetic shift
    // floors, so ya = 17 gives 32 >> 4 = 2 and ya = −15 gives 0.
    const std::int32_t first = (ya + 15) >> 4;
    const std::int64_t dx = static_cast<std::int64_t>(xb) - xa, dy = static_cast<std::int64_t>(yb) - ya;
    const std::int64_t denom = 16 * dy, toRow = 16 * static_cast<std::int64_t>(first) - ya;
    // The edge's x at sample row 16·first is xa + dx·toRow/dy. Dividing by denom turns it into
    // pixels, and adding denom − 1 turns the floor into a ceiling: the first column whose sample
    // lies on or right of the edge.
    const std::int64_t n = xa * dy + dx * toRow + denom - 1;
    const std::int64_t x = FloorDiv(n, denom), step = FloorDiv(16 * dx, denom);
    const swr::EdgeStart e = swr::StartEdge(xa, ya, xb, yb, first);
    SCOPED_TRACE(testing::Message() << "(" << xa << ", " << ya << ") to (" << xb << ", " << yb << ")");
    ASSERT_EQ(e.x, x);
    ASSERT_EQ(e.xError, n - x * denom);
    ASSERT_EQ(e.xStep, step);
    ASSERT_EQ(e.xRemStep, 16 * dx - step * denom);
    ASSERT_EQ(e.xDenom, denom);
}

TEST(EdgeStart, MatchesTheFloorDivisions)
{
    constexpr std::int32_t Limit = (1 << 25) - 1;
    const std::int32_t extremes[] = {-Limit, -Limit + 1, -17, -16, -15, -1, 0, 1, 15, 16, 17, Limit - 1, Limit};
    for (std::int32_t xa : extremes)
        for (std::int32_t ya : extremes)
            for (std::int32_t xb : extremes)
                for (std::int32_t yb : extremes)
                    if (ya < yb)
                        ExpectAsDivided(xa, ya, xb, yb);
    std::mt19937 random(15122026);
    for (int i = 0; i < 200000; ++i) {
        // Mostly screen-sized edges, some across the whole range.
        const std::int32_t span = i % 4 == 0 ? Limit : 16 * 400;
        std::uniform_int_distribution<std::int32_t> coordinate(-span, span);
        std::int32_t ya = coordinate(random), yb = coordinate(random);
        // Equal ys would give a zero denominator. Ordering puts the smaller y first, so denom
        // stays positive for FloorDiv.
        if (ya == yb)
            continue;
        if (ya > yb)
            std::swap(ya, yb);
        ExpectAsDivided(coordinate(random), ya, coordinate(random), yb);
    }
}

} // namespace
