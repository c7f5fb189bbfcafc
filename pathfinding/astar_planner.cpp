/*
 * Weighted A* on the request's grid: start seeds the open list with the start cell at g 0, and
 * search repeatedly pops the lowest-f node, stops at the goal, and otherwise relaxes its
 * neighbours and closes it.
 */
#include "pathfinding/astar_planner.h"

#include <cstdlib>

#include "pathfinding/neighbour_steps.h"

void AStarPlanner::start() {
    // Nodes left from a search that was not released go back first.
    if (pool.nextFree > 0) Planner::release();
    Planner::start();
    if (!ready()) return;
    Node* const node = openNewNode(request.startX, request.startY, 0.0f);
    if (node == nullptr) return;
    node->parent = nullptr;
    node->g = 0.0f;
}

int AStarPlanner::search() {
    ++searchCount;
    const float factor = request.diagonalCost ? kDiagonalFactor : 1.0f;
    const float weight = request.weight;
    const int32_t width = request.width;
    const int32_t height = request.height;

    // An empty open list ends the search with result left as it was, so the caller tells a missing
    // path by result, not by the return value, which is 1 either way.
    while (openList.size() != 0) {
        Node* const node = &pool.nodes[openList.pop()];
        // The goal is tested when it is popped, not when it is first reached, so a cheaper route
        // found to it before then still replaces its g.
        if (node->x == request.goalX && node->y == request.goalY) {
            close(node);
            result = node;
            idle = 1;
            return 1;
        }
        for (const NeighbourStep& step : kNeighbourSteps) {
            if (step.diagonal && !request.allowDiagonal) continue;
            const int32_t nx = node->x + step.dx;
            const int32_t ny = node->y + step.dy;
            if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
            const int32_t cell = nx + ny * width;
            const float cost = costs[cell];
            if (cost == kBlockedCell) continue;

            const float stepCost = step.diagonal ? factor * cost : cost;
            const float g = node->g + stepCost;
            // The differences are taken in 64 bits so that far-apart coordinates cannot overflow
            // int32.
            const auto h = static_cast<float>(std::llabs(int64_t{request.goalX} - nx) +
                                              std::llabs(int64_t{request.goalY} - ny));
            // This makes f = (1 − weight) × g + weight × h; for example weight 0.5, g 4 and h 6
            // give 4 + 0.5 × 2 = 5.
            const float towardGoal = weight * (h - g);
            const float f = g + towardGoal;

            const int32_t index = cellNodes.nodeAt(cell);
            Node* known;
            if (index < 0) {
                known = openNewNode(nx, ny, f);
                // With no node to be had, this neighbour is skipped.
                if (known == nullptr) continue;
            } else {
                known = &pool.nodes[index];
                // Only a strictly cheaper g replaces a known node's path.
                if (g >= known->g) continue;
                if (openList.contains(index)) {
                    openList.update(index, f);
                } else {
                    // A closed node reached more cheaply opens again, while
                    // the open list has room for it.
                    if (openList.full()) continue;
                    --closedNodes;
                    openList.push(index, f);
                }
                known->f = f;
            }
            known->parent = node;
            known->g = g;
        }
        close(node);
    }
    idle = 1;
    return 1;
}
