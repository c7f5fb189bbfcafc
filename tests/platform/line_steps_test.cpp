// The pixels of a line cut to a rectangle, against stepping the whole line
// pixel by pixel as the display always did: the same pixels in the same
// order, for lines on, across and beyond the rectangle's edges; lines from
// points too far off to step through are checked against shorter lines of
// the same steps.
#include "platform/line_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/vo2v_screen.h"
#include "tests/support/open_display.h"

namespace {

using Pixels = std::vector<std::pair<int64_t, int64_t>>;

// Every step of the line from the first end to the second, each pixel kept
// when it lies in the box: the display's line drawing before it was cut to
// the screen.
Pixels SteppedWhole(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box) {
    Pixels kept;
    int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1);
    int64_t dy = std::llabs(static_cast<int64_t>(y2) - y1);
    int64_t sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    int64_t sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    int64_t x = x1, y = y1;
    auto put = [&] {
        if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) kept.emplace_back(x, y);
    };
    if (dx > dy) {
        int64_t d = 2 * dy - dx;
        for (int64_t i = 0; i <= dx; ++i) {
            put();
            if (d > 0) {
                y += sy;
                d += 2 * dy - 2 * dx;
            } else {
                d += 2 * dy;
            }
            x += sx;
        }
    } else {
        int64_t d = 2 * dx - dy;
        for (int64_t i = 0; i <= dy; ++i) {
            put();
            if (d > 0) {
                x += sx;
                d += 2 * dx - 2 * dy;
            } else {
                d += 2 * dx;
            }
            y += sy;
        }
    }
    return kept;
}

Pixels Cut(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box) {
    Pixels kept;
    ForEachLinePixelIn(x1, y1, x2, y2, box, [&](int64_t x, int64_t y) { kept.emplace_back(x, y); });
    return kept;
}

// The screen as a line sees it with the viewport's origin at (vx, vy).
PixelBox Screen(int vx = 0, int vy = 0) { return {-vx, -vy, 319 - vx, 239 - vy}; }

// A small fixed-seed generator, the same on every platform.
class Random {
public:
    int64_t in(int64_t low, int64_t high) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return low + static_cast<int64_t>((state >> 33) % static_cast<uint64_t>(high - low + 1));
    }

private:
    uint64_t state = 39;
};

void ExpectSame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box) {
    ASSERT_EQ(Cut(x1, y1, x2, y2, box), SteppedWhole(x1, y1, x2, y2, box))
        << "line " << x1 << "," << y1 << " to " << x2 << "," << y2 << " in " << box.left << ".." << box.right
        << " x " << box.top << ".." << box.bottom;
}

TEST(LineSteps, EndsOnAndAroundTheEdgesGiveTheSteppedPixels) {
    // Each end on an edge, one pixel either side of it, inside, or up to a
    // few screens off: every pair of them, in both directions.
    const int32_t xs[] = {-1300, -1, 0, 1, 157, 319, 320, 1650};
    const int32_t ys[] = {-1100, -1, 0, 1, 118, 239, 240, 1400};
    std::vector<std::pair<int32_t, int32_t>> ends;
    for (int32_t x : xs) {
        for (int32_t y : ys) ends.emplace_back(x, y);
    }
    for (const auto& a : ends) {
        for (const auto& b : ends) ExpectSame(a.first, a.second, b.first, b.second, Screen());
    }
}

TEST(LineSteps, RandomLinesAndViewportsGiveTheSteppedPixels) {
    Random random;
    const struct {
        int64_t low, high;  // of both coordinates of both ends
        int count;
    } spreads[] = {
        {-40, 360, 1500},    // short lines on and about the edges
        {-3000, 3300, 1500},  // long lines, mostly across or past the screen
    };
    for (const auto& spread : spreads) {
        for (int i = 0; i < spread.count; ++i) {
            const auto x1 = static_cast<int32_t>(random.in(spread.low, spread.high));
            const auto y1 = static_cast<int32_t>(random.in(spread.low, spread.high));
            auto x2 = static_cast<int32_t>(random.in(spread.low, spread.high));
            auto y2 = static_cast<int32_t>(random.in(spread.low, spread.high));
            if (i % 5 == 0) y2 = y1 + (x2 - x1) * static_cast<int32_t>(random.in(-1, 1));  // flat or diagonal
            if (i % 5 == 1) x2 = x1 + static_cast<int32_t>(random.in(-3, 3));  // nearly upright
            ExpectSame(x1, y1, x2, y2, Screen(static_cast<int>(random.in(0, 320)), static_cast<int>(random.in(0, 240))));
        }
    }
}

// A line whose long-axis length is `periods` times q and whose short-axis
// length is as many times p has the same steps in every period of q: its
// pixels on the screen are those of the line between the period ends just
// before and just after the screen, which is short enough to step whole.
TEST(LineSteps, FarLinesGiveTheStepsOfTheirShortPeriodicParts) {
    Random random;
    int checked = 0;
    for (int i = 0; i < 1000; ++i) {
        const int64_t q = random.in(1, 40), p = random.in(0, q);
        const bool xLong = p < q ? random.in(0, 1) == 1 : false;  // equal lengths step along y
        // The first end far off or on the screen, the line heading for the
        // screen's row or column 100 and long enough to reach it.
        const int64_t a1 = random.in(0, 3) == 0 ? random.in(0, 239) : random.in(INT32_MIN, INT32_MAX);
        const int64_t sa = a1 <= 100 ? 1 : -1, sb = random.in(0, 1) * 2 - 1;
        const int64_t maxPeriods = (sa > 0 ? INT32_MAX - a1 : a1 - INT32_MIN) / q;
        const int64_t periods = random.in(1, maxPeriods);
        // The short axis at the step that lies on the screen's row or column 100.
        const int64_t toMiddle = sa * (100 - a1);
        if (toMiddle > periods * q) continue;
        const int64_t across = random.in(-60, 300);
        const int64_t b1 = across - sb * (toMiddle * p / q);
        const int64_t b2 = b1 + sb * periods * p;
        if (b1 < INT32_MIN || b1 > INT32_MAX || b2 < INT32_MIN || b2 > INT32_MAX) continue;

        // The period ends either side of the screen's extent on the long axis.
        const int64_t firstStep = std::max<int64_t>(0, sa > 0 ? -a1 : a1 - (xLong ? 319 : 239));
        const int64_t lastStep = std::min<int64_t>(periods * q, sa > 0 ? (xLong ? 319 : 239) - a1 : a1);
        if (firstStep > lastStep) continue;
        const int64_t from = firstStep / q, to = std::min(periods, (lastStep + q - 1) / q);
        auto point = [&](int64_t period) {
            const int64_t a = a1 + sa * period * q, b = b1 + sb * period * p;
            return xLong ? std::pair{static_cast<int32_t>(a), static_cast<int32_t>(b)}
                         : std::pair{static_cast<int32_t>(b), static_cast<int32_t>(a)};
        };
        const auto [x1, y1] = point(0);
        const auto [x2, y2] = point(periods);
        const auto [nearX, nearY] = point(from);
        const auto [farX, farY] = point(to);
        ASSERT_EQ(Cut(x1, y1, x2, y2, Screen()), SteppedWhole(nearX, nearY, farX, farY, Screen()))
            << "line " << x1 << "," << y1 << " to " << x2 << "," << y2 << ", part " << nearX << "," << nearY
            << " to " << farX << "," << farY;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

TEST(LineSteps, FarLinesVisitNoMoreStepsThanTheScreenHolds) {
    const int32_t lines[][4] = {
        {1000000000, 0, 100, 100},         {INT32_MIN, 5, INT32_MAX, 5},
        {7, INT32_MAX, 7, INT32_MIN},      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX}, {INT32_MAX, -INT32_MAX, 100, 100},
        {-2000000000, 3, 2000000000, 7},
    };
    for (const auto& l : lines) {
        const LineWalk walk = WalkLineThrough(l[0], l[1], l[2], l[3], Screen());
        EXPECT_LE(walk.remaining, 320) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
    }
    // Within half a pixel of row 100 all the way across the screen.
    Pixels row100;
    for (int64_t x = 319; x >= 100; --x) row100.emplace_back(x, 100);
    EXPECT_EQ(Cut(1000000000, 0, 100, 100, Screen()), row100);
    Pixels row5, column7, diagonal;
    for (int64_t t = 0; t < 320; ++t) row5.emplace_back(t, 5);
    for (int64_t t = 239; t >= 0; --t) column7.emplace_back(7, t);
    for (int64_t t = 0; t < 240; ++t) diagonal.emplace_back(t, t);
    EXPECT_EQ(Cut(INT32_MIN, 5, INT32_MAX, 5, Screen()), row5);
    EXPECT_EQ(Cut(7, INT32_MAX, 7, INT32_MIN, Screen()), column7);
    EXPECT_EQ(Cut(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, Screen()), diagonal);
    // Half a step down for each step right, from an even column 2^32 - 2
    // pixels long: column x lands on row x / 2.
    Pixels half;
    for (int64_t x = 0; x < 320; ++x) half.emplace_back(x, x / 2);
    EXPECT_EQ(Cut(INT32_MIN, -1073741824, 2147483646, 1073741823, Screen()), half);
}

TEST(LineSteps, TheDisplayDrawsAFarLineAcrossTheScreen) {
    display::Open();
    display::PaintPattern();
    display::SetViewport(0, 0, 320, 240);
    ScreenInstance.drawLine(1000000000, 0, 100, 100, 0x0F0F);
    ScreenInstance.drawLine(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x0F0F);
    display::ExpectScreen([](int x, int y) {
        return (y == 100 && x >= 100) || x == y ? 0x0F0F : display::Pattern(x, y);
    });
}

}  // namespace
