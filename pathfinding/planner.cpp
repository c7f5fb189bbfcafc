/*
 * Holds the shared part of the grid planners. setup checks a request, builds the normalised cost
 * map, and sizes the node pool, open list and cell table. openNewNode and close move nodes into
 * the open and closed sets, which a derived search drives. release hands every node back and
 * empties both sets. The destructor releases the nodes and then frees the cost map.
 */
#include "pathfinding/planner.h"

#include <cmath>
#include <limits>

#include "pathfinding/search_block.h"

Planner::~Planner() {
    // The qualified call runs this class's release, which forgets each taken node's cell and
    // returns the nodes, before the cost map is freed.
    Planner::release();
    FreeSearchBlock(costs);
}

namespace {

bool InGrid(int32_t x, int32_t y, const PathRequest& r) {
    return x >= 0 && x < r.width && y >= 0 && y < r.height;
}

// Refusals that leave the planner as it was.
bool Acceptable(const PathRequest& r) {
    if (!InGrid(r.startX, r.startY, r) || !InGrid(r.goalX, r.goalY, r)) return false;
    // A search therefore never begins on its own goal.
    if (r.startX == r.goalX && r.startY == r.goalY) return false;
    // The pool and the open list count their nodes in int32.
    if (int64_t{r.width} * r.height > std::numeric_limits<int32_t>::max()) return false;
    // Negative sizes are refused. Zero is allowed and later means one slot per cell.
    return r.cells != nullptr && r.poolSize >= 0 && r.openCapacity >= 0;
}

// A cell value as a single-precision cost, or kBlockedCell. NaN blocks the
// cell like a value ≤ 0; a value too large for a float is the dearest one.
float CellCost(double value) {
    const float c = static_cast<float>(value);
    if (!(c > 0.0f)) return kBlockedCell;
    return std::isinf(c) ? std::numeric_limits<float>::max() : c;
}

}  // namespace

int Planner::setup(const PathRequest& newRequest) {
    if (!Acceptable(newRequest)) return 0;
    // From here on, the old cost map and request are gone. A later refusal leaves ready() false,
    // because the reset request has width 0.
    freeCostMap();
    // Nodes of an earlier search go back before the pool is rebuilt.
    Planner::release();

    // This cannot overflow: Acceptable refused any product above the int32 maximum.
    const int32_t cellCount = newRequest.width * newRequest.height;
    costs = AllocateSearchTable<float>(static_cast<size_t>(cellCount));
    if (costs == nullptr) return 0;
    // max starts at kBlockedCell. If every cell is blocked it stays at or below 0, and the check
    // after the loop refuses the request.
    float max = -1.0f;
    for (int32_t y = 0; y < newRequest.height; ++y) {
        for (int32_t x = 0; x < newRequest.width; ++x) {
            const int32_t i = x + y * newRequest.width;
            const float c = CellCost(newRequest.cells[i]);
            costs[i] = c;
            if (c > max) max = c;
        }
    }
    if (max <= 0.0f) return 0;
    for (int32_t i = 0; i < cellCount; ++i) {
        // Open cells map into the range just above 1.0 up to 2.0, and blocked cells stay at -1.
        // Example: with max 8, a cell of 2 becomes 1.25 and a cell of 8 becomes 2.0.
        if (costs[i] > 0.0f) costs[i] = costs[i] / max + 1.0f;
    }

    const int32_t poolSize = newRequest.poolSize == 0 ? cellCount : newRequest.poolSize;
    const int32_t openCapacity = newRequest.openCapacity == 0 ? cellCount : newRequest.openCapacity;
    // On failure the request is not copied, so ready() stays false.
    if (!pool.init(poolSize) ||
        !openList.reset(static_cast<uint32_t>(openCapacity), static_cast<uint32_t>(poolSize)) ||
        !cellNodes.reset(newRequest.width, newRequest.height)) {
        return 0;
    }

    request = newRequest;
    if (request.weight < 0.0f) {
        request.weight = 0.0f;
    } else if (request.weight > 1.0f) {
        request.weight = 1.0f;
    }
    idle = 1;
    searchCount = 0;
    return 1;
}

void Planner::start() {
    result = nullptr;
    idle = 0;
    searchCount = 0;
}

Node* Planner::openNewNode(int32_t x, int32_t y, float f) {
    // The open list is checked first, so no pool node is taken when it could not be pushed.
    if (openList.full()) return nullptr;
    Node* const node = pool.take();
    if (node == nullptr) return nullptr;
    node->x = x;
    node->y = y;
    node->f = f;
    const int32_t index = pool.indexOf(node);
    // The cell table stores the node's pool index, using the same x + y × width layout as costs.
    // The parent and g fields are not set here; the caller fills them in.
    cellNodes.assign(x + y * cellNodes.width, index);
    openList.push(index, f);
    return node;
}

void Planner::close(Node* node) {
    // Closing only counts and records the node. It stays in cellNodes, so a cell reached again
    // still finds its node.
    ++closedNodes;
    if (closingRecord != nullptr) closingRecord->push_back(node);
}

void Planner::release() {
    for (int32_t i = 0; i < pool.nextFree; ++i) cellNodes.forget(pool.nodes[i].x, pool.nodes[i].y);
    // The loop bound is the open count plus the closed count, computed once before any node goes
    // back.
    for (uint32_t n = openList.size() + static_cast<uint32_t>(closedNodes); n > 0; --n) {
        pool.giveBack();
    }
    openList.clear();
    closedNodes = 0;
    idle = 1;
    result = nullptr;
}

float Planner::pathCost() const { return result == nullptr ? -1.0f : result->g; }

int Planner::pathLength() const {
    int n = 0;
    // The count includes both the start and the goal. A goal next to the start gives 2.
    for (const Node* node = result; node != nullptr; node = node->parent) ++n;
    return n;
}

int Planner::openCount() const { return static_cast<int>(openList.size()); }

int Planner::closedCount() const { return closedNodes; }

void Planner::freeCostMap() {
    if (costs == nullptr) return;
    FreeSearchBlock(costs);
    costs = nullptr;
    // With the request reset, ready() is false until the next setup succeeds.
    request = PathRequest();
    searchCount = 0;
    result = nullptr;
}
