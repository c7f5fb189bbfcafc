#include "pathfinding/astar_planner.h"

#include <cstdlib>

namespace {

// A diagonal step's factor when diagonal steps cost more.
constexpr float kDiagonalFactor = 1.4142137f;

struct Step {
    int dx;
    int dy;
    bool diagonal;
};

// The neighbours in the order they are visited.
constexpr Step kSteps[] = {
    {-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
    {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true},
};

}  // namespace

void AStarPlanner::start() {
    // Nodes left from a search that was not released go back first.
    if (pool.nextFree > 0) Planner::release();
    Planner::start();
    if (!ready() || openList.full()) return;
    Node* node = pool.take();
    if (node == nullptr) return;
    node->parent = nullptr;
    node->x = request.startX;
    node->y = request.startY;
    node->g = 0.0f;
    node->f = 0.0f;
    openList.pushBack(node);
}

void AStarPlanner::insertOpen(Node* node) {
    uint32_t lo = 0;
    uint32_t hi = openList.size();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (node->f < openList.at(mid)->f) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    openList.insertAt(lo, node);
}

int AStarPlanner::search() {
    ++searchCount;
    NodeHashCursor cursor(&closedSet);
    const float factor = request.diagonalCost ? kDiagonalFactor : 1.0f;
    const float weight = request.weight;

    while (openList.size() != 0) {
        Node* const node = openList.popBack();
        if (node->x == request.goalX && node->y == request.goalY) {
            closedSet.insert(node);
            result = node;
            idle = 1;
            return 1;
        }
        for (const Step& step : kSteps) {
            if (step.diagonal && !request.allowDiagonal) continue;
            const int32_t nx = node->x + step.dx;
            const int32_t ny = node->y + step.dy;
            if (nx < 0 || nx >= request.width || ny < 0 || ny >= request.height) continue;
            const float cost = costs[nx + ny * request.width];
            if (cost == kBlockedCell) continue;

            const float stepCost = step.diagonal ? factor * cost : cost;
            const float g = node->g + stepCost;
            const auto h = static_cast<float>(std::llabs(int64_t{request.goalX} - nx) +
                                              std::llabs(int64_t{request.goalY} - ny));
            const float towardGoal = weight * (h - g);
            const float f = g + towardGoal;

            Node* known = cursor.find(nx, ny);
            if (known != nullptr) {
                // A closed node reached more cheaply opens again, while the
                // open list has room for it.
                if (g >= known->g || openList.full()) continue;
                cursor.remove();
            } else {
                for (uint32_t p = openList.size(); p-- > 0;) {
                    Node* const open = openList.at(p);
                    if (open->x != nx || open->y != ny) continue;
                    known = open;
                    if (g < known->g) openList.removeAt(p);
                    break;
                }
                if (known != nullptr && g >= known->g) continue;
            }
            if (known == nullptr) {
                if (openList.full()) continue;
                known = pool.take();
                if (known == nullptr) continue;
                known->x = nx;
                known->y = ny;
            }
            known->parent = node;
            known->g = g;
            known->f = f;
            insertOpen(known);
        }
        closedSet.insert(node);
    }
    idle = 1;
    return 1;
}
