/*
 * Checks AStarPlanner from the outside: each test builds a request with Request, calls setup,
 * start and search in that order, and then reads the result chain, the counts, the path cost and
 * length, and the pool's nextFree. Chain follows parent pointers from planner.result, so the goal
 * comes first and the start last. The tests cover weight clamping and its effect on how many cells
 * are expanded, cost normalisation, refused requests, blocked or unreachable goals, and reuse
 * after release or after a repeated start. The last test runs random maps and compares the
 * planner's cost with a Dijkstra search over the planner's own normalised cost map.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <random>
#include <utility>
#include <vector>

#include "pathfinding/astar_planner.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Height is the cell count divided by width using integer division, so 9 cells at width 3 give
// height 3. The request borrows the vector's storage through cells, so the vector must outlive
// every use of the planner. Fields not set here keep PathRequest's own defaults.
PathRequest Request(const std::vector<double>& cells, int width, int sx, int sy, int gx, int gy,
                    float weight = 0.5f) {
    PathRequest r;
    r.startX = sx;
    r.startY = sy;
    r.goalX = gx;
    r.goalY = gy;
    r.diagonalCost = 1;
    r.hashBits = 8;
    r.weight = weight;
    r.width = width;
    r.height = static_cast<int>(cells.size()) / width;
    r.cells = cells.data();
    return r;
}

// The result chain from the goal back to the start.
Cells Chain(const Planner& planner) {
    Cells out;
    for (const Node* n = planner.result; n != nullptr; n = n->parent) out.emplace_back(n->x, n->y);
    return out;
}

const std::vector<double> kOnes3x3(9, 1.0);

TEST(AStarPlanner, WeightDecidesHowMuchOfAnOpenGridIsExpanded) {
    const struct {
        float weight;
        int expanded;
    } cases[] = {{0.5f, 9}, {1.0f, 5}};
    for (const auto& c : cases) {
        AStarPlanner planner;
        ASSERT_EQ(planner.setup(Request(kOnes3x3, 3, 0, 0, 2, 2, c.weight)), 1);
        planner.start();
        EXPECT_EQ(planner.idle, 0);
        EXPECT_EQ(planner.search(), 1);
        EXPECT_EQ(planner.idle, 1);
        EXPECT_EQ(Chain(planner), (Cells{{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}})) << c.weight;
        EXPECT_EQ(planner.closedCount(), c.expanded) << c.weight;
        // A map of equal cells normalises every cell to 2, so the four steps of the chain cost 4 ×
        // 2 = 8. The start cell is not charged.
        EXPECT_EQ(planner.pathCost(), 8.0f);
        EXPECT_EQ(planner.pathLength(), 5);
    }
}

TEST(AStarPlanner, DiagonalStepsCostTheFactorTimesTheCell) {
    AStarPlanner planner;
    PathRequest r = Request(kOnes3x3, 3, 0, 0, 2, 2);
    r.allowDiagonal = 1;
    ASSERT_EQ(planner.setup(r), 1);
    planner.start();
    planner.search();
    EXPECT_EQ(Chain(planner), (Cells{{2, 2}, {1, 1}, {0, 0}}));
    EXPECT_EQ(planner.closedCount(), 5);
    // Each diagonal step enters a cell of normalised cost 2 and pays 1.4142137 times that. Two
    // such steps reach (2, 2).
    const float step = 1.4142137f * 2.0f;
    EXPECT_EQ(planner.pathCost(), step + step);
}

TEST(AStarPlanner, OnlyDiagonalsPassBetweenCornerTouchingWalls) {
    // Cells (1, 0) and (0, 1) are blocked, so no orthogonal route exists. The search still returns
    // 1 and reports a path length of 0.
    const std::vector<double> cells = {1, 0, 0, 1};
    for (uint8_t diagonal : {0, 1}) {
        AStarPlanner planner;
        PathRequest r = Request(cells, 2, 0, 0, 1, 1);
        r.allowDiagonal = diagonal;
        ASSERT_EQ(planner.setup(r), 1);
        planner.start();
        EXPECT_EQ(planner.search(), 1);
        EXPECT_EQ(planner.pathLength(), diagonal ? 2 : 0);
    }
}

// Going by the cases: a positive cell becomes value / max + 1, so 1 on a map whose maximum is 9
// gives 1/9 + 1, and the maximum itself gives 2. Cells at or below 0 become −1, and a map of equal
// values is all 2.
TEST(AStarPlanner, CostsAreNormalisedToOneToTwo) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::vector<double> cells;
        std::vector<float> costs;
    } cases[] = {
        {{1, 9, 0, -4}, {1.0f / 9.0f + 1.0f, 2.0f, -1.0f, -1.0f}},
        {{3, 3, 3, 3}, {2.0f, 2.0f, 2.0f, 2.0f}},
        // NaN blocks like a value <= 0; infinity is the dearest cell there is.
        {{nan, inf, 1e300, 1}, {-1.0f, 2.0f, 2.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        AStarPlanner planner;
        ASSERT_EQ(planner.setup(Request(c.cells, 4, 0, 0, 1, 0)), 1);
        EXPECT_EQ(std::vector<float>(planner.costs, planner.costs + 4), c.costs);
    }
    // Pins the exact float rounding of 1/9 + 1, so the expected cost above is compared bit for
    // bit.
    EXPECT_EQ(1.0f / 9.0f + 1.0f, 1.1111112f);
}

// Each refused request breaks one rule: the start or goal lies outside the grid, the start equals
// the goal, the height is 0, cells is null, a negative pool or open size is given, or a width ×
// height of 70000 × 70000 is too large for a 32-bit int. A refused request must leave the cost map
// pointer and the stored request exactly as the good setup left them.
TEST(AStarPlanner, SetupRefusesBadRequestsAndKeepsTheEarlierOne) {
    const std::vector<double> blocked(9, 0.0);
    const PathRequest good = Request(kOnes3x3, 3, 0, 0, 2, 2);
    auto changed = [&](auto edit) {
        PathRequest r = good;
        edit(r);
        return r;
    };
    const PathRequest refused[] = {
        changed([](PathRequest& r) { r.startX = -1; }),
        changed([](PathRequest& r) { r.startY = 3; }),
        changed([](PathRequest& r) { r.goalX = 3; }),
        changed([](PathRequest& r) { r.goalY = -1; }),
        changed([](PathRequest& r) { r.goalX = r.goalY = 0; }),
        changed([](PathRequest& r) { r.height = 0; }),
        changed([](PathRequest& r) { r.cells = nullptr; }),
        changed([](PathRequest& r) { r.poolSize = -5; }),
        changed([](PathRequest& r) { r.openCapacity = -1; }),
        changed([](PathRequest& r) { r.width = r.height = 70000; }),
    };
    AStarPlanner planner;
    ASSERT_EQ(planner.setup(good), 1);
    const float* costs = planner.costs;
    for (const PathRequest& r : refused) {
        EXPECT_EQ(planner.setup(r), 0);
        EXPECT_EQ(planner.costs, costs);
        EXPECT_EQ(planner.request.goalX, 2);
    }
    // No positive cell: refused, and the planner must be set up again.
    EXPECT_EQ(planner.setup(Request(blocked, 3, 0, 0, 2, 2)), 0);
    planner.start();
    // After this refusal the planner has nothing to search: start opens no node, and search still
    // returns 1 but leaves no result.
    EXPECT_EQ(planner.openCount(), 0);
    EXPECT_EQ(planner.search(), 1);
    EXPECT_EQ(planner.result, nullptr);
}

// Weight is clamped into [0, 1]: −3 becomes 0, 7 becomes 1, and 0.25 is kept.
TEST(AStarPlanner, WeightIsLimitedToZeroToOne) {
    const struct {
        float asked, kept;
    } cases[] = {{-3.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        AStarPlanner planner;
        ASSERT_EQ(planner.setup(Request(kOnes3x3, 3, 0, 0, 1, 0, c.asked)), 1);
        EXPECT_EQ(planner.request.weight, c.kept);
    }
}

TEST(AStarPlanner, UnreachableOrBlockedGoalLeavesNoResult) {
    // In the first map the walls at (2, 0), (1, 1) and (2, 1) force the route down the left column
    // and along the bottom row. In the third map, (2, 1) and (1, 2) enclose the goal.
    const std::vector<std::vector<double>> maps = {
        {1, 1, 0, 1, 0, 0, 1, 1, 1},  // goal reached around the walls
        {1, 1, 1, 1, 1, 1, 1, 1, 0},  // goal blocked
        {1, 1, 1, 1, 1, 0, 1, 0, 1},  // goal walled in
    };
    const bool reachable[] = {true, false, false};
    for (size_t i = 0; i < maps.size(); ++i) {
        AStarPlanner planner;
        ASSERT_EQ(planner.setup(Request(maps[i], 3, 0, 0, 2, 2)), 1);
        planner.start();
        EXPECT_EQ(planner.search(), 1);
        EXPECT_EQ(planner.result != nullptr, reachable[i]) << i;
        if (!reachable[i]) {
            // A failed search reports a cost of −1 and a length of 0, and it drains the open list
            // completely.
            EXPECT_EQ(planner.pathCost(), -1.0f);
            EXPECT_EQ(planner.pathLength(), 0);
            EXPECT_EQ(planner.openCount(), 0);
        }
    }
}

TEST(AStarPlanner, BlockedStartIsExpandedLikeAnyCell) {
    // The start cell's own cost is never examined, so a blocked start still gets expanded and the
    // path is found.
    const std::vector<double> cells = {0, 1};
    AStarPlanner planner;
    ASSERT_EQ(planner.setup(Request(cells, 2, 0, 0, 1, 0)), 1);
    planner.start();
    planner.search();
    EXPECT_EQ(Chain(planner), (Cells{{1, 0}, {0, 0}}));
}

TEST(AStarPlanner, ReleaseReturnsEveryNodeAndTheSearchRepeats) {
    AStarPlanner planner;
    ASSERT_EQ(planner.setup(Request(kOnes3x3, 3, 0, 0, 2, 2, 1.0f)), 1);
    planner.start();
    planner.search();
    const Cells first = Chain(planner);
    planner.release();
    EXPECT_EQ(planner.openCount(), 0);
    EXPECT_EQ(planner.closedCount(), 0);
    // Release gives back every pool node, so nextFree returns to 0 and the result is cleared.
    EXPECT_EQ(planner.pool.nextFree, 0);
    EXPECT_EQ(planner.result, nullptr);

    planner.start();
    planner.search();
    EXPECT_EQ(Chain(planner), first);
    // Starting again without a release gives the earlier nodes back first.
    planner.start();
    planner.search();
    EXPECT_EQ(Chain(planner), first);
    EXPECT_EQ(planner.searchCount, 1);
    planner.release();
    EXPECT_EQ(planner.pool.nextFree, 0);
}

TEST(AStarPlanner, ASmallPoolOrOpenListEndsTheSearchWithoutLosingNodes) {
    const std::vector<double> cells(16, 1.0);
    const struct {
        int pool, open;
    } cases[] = {{1, 0}, {3, 0}, {0, 1}, {0, 2}, {2, 2}};
    for (const auto& c : cases) {
        AStarPlanner planner;
        PathRequest r = Request(cells, 4, 0, 0, 3, 3);
        r.poolSize = c.pool;
        r.openCapacity = c.open;
        ASSERT_EQ(planner.setup(r), 1);
        planner.start();
        EXPECT_EQ(planner.search(), 1);
        planner.release();
        EXPECT_EQ(planner.pool.nextFree, 0) << c.pool << " " << c.open;
    }
}

// Cheapest path cost by Dijkstra over the planner's own cost map; -1 when
// the goal cannot be reached.
double CheapestCost(const Planner& planner) {
    // Runs over the same four orthogonal steps the planner uses by default. Entering a cell costs
    // that cell's normalised cost, and the start is free, matching how the planner charges g.
    const PathRequest& r = planner.request;
    std::vector<double> best(static_cast<size_t>(r.width * r.height), INFINITY);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    const int start = r.startX + r.startY * r.width;
    best[start] = 0;
    queue.push({0, start});
    while (!queue.empty()) {
        const auto [g, i] = queue.top();
        queue.pop();
        // A queue entry whose g is worse than the best already recorded is stale and gets skipped.
        // This replaces a decrease-key operation.
        if (g > best[i]) continue;
        const int x = i % r.width, y = i / r.width;
        const int steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
        for (const auto& s : steps) {
            const int nx = x + s[0], ny = y + s[1];
            if (nx < 0 || nx >= r.width || ny < 0 || ny >= r.height) continue;
            const int n = nx + ny * r.width;
            // Negative costs mark blocked cells. Neighbours that would not improve are not pushed
            // again.
            if (planner.costs[n] < 0 || g + planner.costs[n] >= best[n]) continue;
            best[n] = g + planner.costs[n];
            queue.push({best[n], n});
        }
    }
    const double goal = best[r.goalX + r.goalY * r.width];
    // A goal left at infinity was never reached, which is reported as −1 like the planner's
    // pathCost.
    return std::isinf(goal) ? -1 : goal;
}

TEST(AStarPlanner, RandomMapsGiveValidPathsAndCheapestOnesWithWeightZero) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        // Width ranges over 2..10 and height over 1..9. About a quarter of the cells are blocked,
        // and the rest cost 1..20. Every third round uses weight 0, and the others use 0, 0.25,
        // 0.5, 0.75 or 1.
        const int width = 2 + random() % 9, height = 1 + random() % 9;
        std::vector<double> cells(static_cast<size_t>(width * height));
        for (double& c : cells) c = random() % 4 == 0 ? 0.0 : 1 + random() % 20;
        const float weight = round % 3 == 0 ? 0.0f : (random() % 5) / 4.0f;
        const int sx = random() % width, sy = random() % height;
        const int gx = random() % width, gy = random() % height;
        // Setup refuses a start equal to the goal, so such a round is skipped.
        if (sx == gx && sy == gy) continue;

        AStarPlanner planner;
        ASSERT_EQ(planner.setup(Request(cells, width, sx, sy, gx, gy, weight)), 1);
        planner.start();
        planner.search();
        const double cheapest = CheapestCost(planner);
        ASSERT_EQ(planner.result != nullptr, cheapest >= 0) << round;
        if (planner.result != nullptr) {
            const Cells chain = Chain(planner);
            EXPECT_EQ(chain.front(), std::make_pair(gx, gy));
            EXPECT_EQ(chain.back(), std::make_pair(sx, sy));
            for (size_t i = 1; i < chain.size(); ++i) {
                const int dx = std::abs(chain[i].first - chain[i - 1].first);
                const int dy = std::abs(chain[i].second - chain[i - 1].second);
                ASSERT_EQ(dx + dy, 1) << round;
                // This checks every chain cell except the start, which may itself be blocked.
                ASSERT_GT(planner.costs[chain[i - 1].first + chain[i - 1].second * width], 0);
            }
            if (weight == 0.0f) {
                // With weight 0, f equals g, so the order is Dijkstra's and the cost must match
                // the cheapest within float tolerance.
                EXPECT_NEAR(planner.pathCost(), cheapest, 1e-3) << round;
            }
            // No weight may ever produce a path cheaper than the true minimum.
            EXPECT_GE(planner.pathCost(), cheapest - 1e-3);
        }
        planner.release();
        ASSERT_EQ(planner.pool.nextFree, 0);
    }
}

}  // namespace
