/*
 * Runs a straightforward A* over the request and normalised costs of a set-up Planner. It uses the
 * same pool, deque and hash table types, and it records each node in closingOrder as it is closed.
 * The open list is a FixedDeque kept sorted from highest to lowest f, so popBack takes the lowest.
 * A node reached more cheaply is taken back out of the closed set, or out of the open list, and
 * reinserted. The goal ends the search when it is popped, not when it is generated.
 */
#include "reference_search.h"

#include <cstdlib>

#include "pathfinding/neighbour_steps.h"

ReferenceSearch::ReferenceSearch(const Planner& setUp)
    : request(setUp.request), costs(setUp.costs) {
    const int32_t cells = request.width * request.height;
    // A pool size or open capacity of 0 means one entry per grid cell.
    pool.init(request.poolSize == 0 ? cells : request.poolSize);
    openList.reset(static_cast<uint32_t>(request.openCapacity == 0 ? cells : request.openCapacity));
    closedSet.resize(request.hashBits);
}

void ReferenceSearch::insertOpen(Node* node) {
    uint32_t lo = 0;
    uint32_t hi = openList.size();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        // The insertion point is the first index whose f is at or below the new node's f. The new
        // node therefore goes before equal-f nodes and is popped after them, which keeps ties in
        // arrival order.
        if (node->f < openList.at(mid)->f) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    openList.insertAt(lo, node);
}

void ReferenceSearch::run() {
    // Nothing is searched if the open list cannot hold the start or the pool has no node left.
    if (openList.full()) return;
    Node* start = pool.take();
    if (start == nullptr) return;
    start->parent = nullptr;
    start->x = request.startX;
    start->y = request.startY;
    // The start cell's own cost is never added, so the start may itself be a blocked cell.
    start->g = 0.0f;
    start->f = 0.0f;
    openList.pushBack(start);

    NodeHashCursor cursor(&closedSet);
    const float factor = request.diagonalCost ? kDiagonalFactor : 1.0f;
    const float weight = request.weight;
    while (openList.size() != 0) {
        Node* const node = openList.popBack();
        if (node->x == request.goalX && node->y == request.goalY) {
            closedSet.insert(node);
            closingOrder.push_back(node);
            result = node;
            return;
        }
        for (const NeighbourStep& step : kNeighbourSteps) {
            if (step.diagonal && !request.allowDiagonal) continue;
            const int32_t nx = node->x + step.dx;
            const int32_t ny = node->y + step.dy;
            if (nx < 0 || nx >= request.width || ny < 0 || ny >= request.height) continue;
            const float cost = costs[nx + ny * request.width];
            // A blocked neighbour is never entered.
            if (cost == kBlockedCell) continue;

            const float stepCost = step.diagonal ? factor * cost : cost;
            const float g = node->g + stepCost;
            // The differences are taken in 64 bits so that subtracting two int32 coordinates
            // cannot overflow. Even with diagonals allowed, h stays the Manhattan distance.
            const auto h = static_cast<float>(std::llabs(int64_t{request.goalX} - nx) +
                                              std::llabs(int64_t{request.goalY} - ny));
            // This gives f = (1 − w)g + wh. For example, g 4, h 2 and w 0.5 give f = 3. A weight
            // of 0 orders by g alone, and a weight of 1 orders by h alone.
            const float towardGoal = weight * (h - g);
            const float f = g + towardGoal;

            Node* known = cursor.find(nx, ny);
            if (known != nullptr) {
                // A closed node is reopened only when the new g is lower and the open list has
                // room. Otherwise the neighbour is skipped.
                if (g >= known->g || openList.full()) continue;
                cursor.remove();
            } else {
                // The search runs from the back, where the lowest f sits. A cheaper route takes
                // the entry out so it can be reinserted at its new position.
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
                // A new cell is silently dropped when the open list is full or the pool is empty,
                // and the search goes on without it.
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
        // A node is closed only after all of its neighbours have been generated. closingOrder
        // records the same sequence for comparison.
        closedSet.insert(node);
        closingOrder.push_back(node);
    }
}
