/*
 * Checks GRIDPATH on NumberArray maps built by MakeMap. GRIDPATH takes a two-dimensional map of
 * cell costs, a result array, a weight, and start and goal coordinates. It returns the number of
 * points on the path and writes them as an n × 2 array of x, y rows from start to goal. The tests
 * cover truncation of coordinates, the weight's effect on the route, refused inputs that leave the
 * result untouched, emptying the result when no path exists, writing the path into the map itself,
 * and a long path through a maze.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/number_array.h"
#include "pathfinding/grid_path.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// A width × height map of ones with the given cells set to `blockedValue`.
void MakeMap(NumberArray& map, int width, int height, const Points& blocked = {},
             double blockedValue = 0.0) {
    map.dim(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) *map.at(x, y) = 1.0;
    }
    // Blocked cells are written after the fill, so they override the ones.
    for (const auto& [x, y] : blocked) *map.at(x, y) = blockedValue;
}

Points PathOf(NumberArray& result) {
    Points out;
    for (int i = 0; i < result.dim0; ++i) {
        // Row i of the result holds the x of point i in column 0 and its y in column 1.
        out.emplace_back(static_cast<int>(*result.at(i, 0)), static_cast<int>(*result.at(i, 1)));
    }
    return out;
}

TEST(GridPath, FindsPathsOfOrthogonalSteps) {
    const struct {
        int width, height;
        Points blocked;
        double weight, sx, sy, gx, gy;
        Points path;
    } cases[] = {
        {3, 3, {}, 0.5, 1, 1, 2, 1, {{1, 1}, {2, 1}}},
        {3, 3, {}, 0.5, 0, 0, 2, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {4, 4, {{1, 1}, {2, 1}, {2, 2}}, 0.5, 0, 0, 3, 3,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        // Coordinates are truncated toward zero.
        {3, 3, {}, 0.5, 2.9, -0.5, 2, 1.7, {{2, 0}, {2, 1}}},
    };
    for (const auto& c : cases) {
        NumberArray map, result;
        MakeMap(map, c.width, c.height, c.blocked);
        const double n = GRIDPATH(map, result, c.weight, c.sx, c.sy, c.gx, c.gy);
        // The returned count includes both the start and the goal.
        EXPECT_EQ(n, static_cast<double>(c.path.size()));
        EXPECT_EQ(result.dim1, 2);
        EXPECT_EQ(PathOf(result), c.path);
    }
}

TEST(GridPath, WeightOrdersByCostOrByDistance) {
    // Cell (1, 0) is dear: ordering by cost goes around it, ordering by
    // distance alone goes through it.
    const struct {
        double weight;
        Points path;
    } cases[] = {
        {-1, {{0, 0}, {0, 1}, {1, 1}}},
        {0, {{0, 0}, {0, 1}, {1, 1}}},
        {1, {{0, 0}, {1, 0}, {1, 1}}},
        {5, {{0, 0}, {1, 0}, {1, 1}}},
    };
    for (const auto& c : cases) {
        NumberArray map, result;
        // Cell (1, 0) costs 9 against 1 elsewhere. Weights −1 and 5 behave like 0 and 1, because
        // the planner clamps the weight into [0, 1].
        MakeMap(map, 2, 2, {{1, 0}}, 9.0);
        EXPECT_EQ(GRIDPATH(map, result, c.weight, 0, 0, 1, 1), 3);
        EXPECT_EQ(PathOf(result), c.path) << c.weight;
    }
}

TEST(GridPath, RefusedInputLeavesTheResultAlone) {
    NumberArray open, allBlocked, oneDimensional, threeDimensional, undimensioned;
    MakeMap(open, 3, 3);
    MakeMap(allBlocked, 3, 3, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}},
            -2.0);
    *allBlocked.at(2, 2) = 0.0;
    oneDimensional.dim(9);
    for (int i = 0; i < 9; ++i) *oneDimensional.at(i) = 1.0;
    threeDimensional.dim(3, 0, 3);
    const struct {
        NumberArray* map;
        double sx, sy, gx, gy;
    } cases[] = {
        {&open, -1, 0, 2, 2}, {&open, 0, 0, 3, 2},   {&open, 0, 0, 2, -1},
        {&open, 1, 1, 1.5, 1}, {&open, 1e12, 0, 0, 0}, {&allBlocked, 0, 0, 2, 2},
        {&oneDimensional, 0, 0, 2, 0}, {&threeDimensional, 0, 0, 2, 0},
        {&undimensioned, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        NumberArray result;
        result.dim(2);
        *result.at(1) = 42;
        // Every refusal returns 0 and must leave the result's size and contents as they were.
        EXPECT_EQ(GRIDPATH(*c.map, result, 0.5, c.sx, c.sy, c.gx, c.gy), 0);
        EXPECT_EQ(result.dim0, 2);
        EXPECT_EQ(*result.at(1), 42);
    }
}

TEST(GridPath, NoPathEmptiesTheResult) {
    // The goal in the corner is walled off, also across the diagonal gap.
    NumberArray map, result;
    MakeMap(map, 3, 3, {{1, 2}, {2, 1}});
    result.dim(4, 2);
    EXPECT_EQ(GRIDPATH(map, result, 0.5, 0, 0, 2, 2), 0);
    // Unlike a refusal, a search that finds no path resizes the result to 0 × 0.
    EXPECT_EQ(DIMSIZE(result, 0), 0);
    EXPECT_EQ(DIMSIZE(result, 1), 0);
}

TEST(GridPath, TheMapCanReceiveItsOwnPath) {
    NumberArray map;
    MakeMap(map, 3, 3);
    // The map is read in full before being overwritten with the 5 × 2 path.
    EXPECT_EQ(GRIDPATH(map, map, 1.0, 0, 0, 2, 2), 5);
    EXPECT_EQ(PathOf(map), (Points{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
}

TEST(GridPath, LongPathThroughAMaze) {
    // Walls alternate open at the far right and far left: the path winds
    // through every row.
    const int size = 41;
    Points walls;
    for (int y = 1; y < size; y += 2) {
        for (int x = 0; x < size; ++x) {
            const bool gap = (y / 2) % 2 == 0 ? x == size - 1 : x == 0;
            if (!gap) walls.emplace_back(x, y);
        }
    }
    NumberArray map, result;
    MakeMap(map, size, size, walls);
    const int rows = (size + 1) / 2;
    // With 41 columns there are 21 open rows, each walked end to end, plus one gap cell between
    // each pair of rows: 21 × 41 + 20 = 881 points.
    const int expected = rows * size + (rows - 1);
    EXPECT_EQ(GRIDPATH(map, result, 0.5, 0, 0, size - 1, size - 1), expected);
    EXPECT_EQ(PathOf(result).back(), std::make_pair(size - 1, size - 1));
}

}  // namespace
