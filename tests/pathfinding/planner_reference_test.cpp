// The planner against the reference search on many random small grids:
// the same nodes taken in the same order with the same bits of g and f and
// the same parents, the same nodes closed in the same order, the same result
// and the same open list left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "pathfinding/astar_planner.h"
#include "reference_search.h"

namespace {

struct NodeState {
    int32_t x, y;
    uint32_t fBits, gBits;
    int32_t parent;  // pool index, -1 for none

    bool operator==(const NodeState& o) const {
        return x == o.x && y == o.y && fBits == o.fBits && gBits == o.gBits && parent == o.parent;
    }
};

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::vector<NodeState> TakenNodes(const NodeFactory& pool) {
    std::vector<NodeState> out;
    for (int32_t i = 0; i < pool.nextFree; ++i) {
        const Node& n = pool.nodes[i];
        out.push_back({n.x, n.y, Bits(n.f), Bits(n.g),
                       n.parent == nullptr ? -1 : pool.indexOf(n.parent)});
    }
    return out;
}

std::vector<int32_t> Indices(const NodeFactory& pool, const std::vector<const Node*>& nodes) {
    std::vector<int32_t> out;
    for (const Node* n : nodes) out.push_back(pool.indexOf(n));
    return out;
}

// A random request over `cells`: any weight (NaN too), neighbourhood and
// diagonal cost, and now and then a pool or open list smaller than the grid.
PathRequest RandomRequest(std::mt19937& random, std::vector<double>& cells) {
    PathRequest r;
    r.width = 1 + static_cast<int32_t>(random() % 10);
    r.height = 1 + static_cast<int32_t>(random() % 10);
    if (r.width * r.height < 2) r.width = 2;
    const int32_t count = r.width * r.height;
    cells.resize(static_cast<size_t>(count));
    // Few distinct costs make many equal f values, whose order matters.
    const unsigned costRange = random() % 2 == 0 ? 1 + random() % 2 : 20;
    for (double& c : cells) c = random() % 4 == 0 ? 0.0 : 1.0 + random() % costRange;
    r.startX = static_cast<int32_t>(random() % r.width);
    r.startY = static_cast<int32_t>(random() % r.height);
    do {
        r.goalX = static_cast<int32_t>(random() % r.width);
        r.goalY = static_cast<int32_t>(random() % r.height);
    } while (r.goalX == r.startX && r.goalY == r.startY);
    const float weights[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.0f,
                             std::numeric_limits<float>::quiet_NaN()};
    r.weight = random() % 4 == 0 ? static_cast<float>(random() % 1000) / 999.0f
                                 : weights[random() % 7];
    r.allowDiagonal = static_cast<uint8_t>(random() % 2);
    r.diagonalCost = static_cast<uint8_t>(random() % 2);
    r.poolSize = random() % 5 == 0 ? 1 + static_cast<int32_t>(random() % count) : 0;
    r.openCapacity = random() % 5 == 0 ? 1 + static_cast<int32_t>(random() % count) : 0;
    r.hashBits = static_cast<int32_t>(random() % 9);
    r.cells = cells.data();
    return r;
}

TEST(PlannerAgainstReference, SameNodesOrderAndPathOnRandomGrids) {
    std::mt19937 random(19);
    std::vector<double> cells;
    for (int round = 0; round < 3000; ++round) {
        const PathRequest r = RandomRequest(random, cells);
        AStarPlanner planner;
        if (!planner.setup(r)) continue;  // no cell above 0
        ReferenceSearch reference(planner);
        reference.run();

        std::vector<const Node*> closed;
        planner.closingRecord = &closed;
        // The second pass checks that release leaves nothing behind.
        for (int pass = 0; pass < 2; ++pass) {
            closed.clear();
            planner.start();
            planner.search();
            ASSERT_EQ(TakenNodes(planner.pool), TakenNodes(reference.pool)) << round;
            ASSERT_EQ(Indices(planner.pool, closed),
                      Indices(reference.pool, reference.closingOrder)) << round;
            ASSERT_EQ(planner.result == nullptr, reference.result == nullptr) << round;
            if (planner.result != nullptr) {
                ASSERT_EQ(planner.pool.indexOf(planner.result),
                          reference.pool.indexOf(reference.result)) << round;
            }
            ASSERT_EQ(planner.closedCount(), reference.closedSet.count()) << round;
            ASSERT_EQ(planner.openList.size(), reference.openList.size()) << round;
            if (pass == 0) {
                planner.release();
                ASSERT_EQ(planner.pool.nextFree, 0);
            }
        }
        // What is left open comes out in the reference's order, tail first.
        for (uint32_t p = reference.openList.size(); p-- > 0;) {
            ASSERT_EQ(planner.openList.pop(), reference.pool.indexOf(reference.openList.at(p)))
                << round;
        }
        ASSERT_EQ(planner.openList.pop(), -1);
    }
}

}  // namespace
