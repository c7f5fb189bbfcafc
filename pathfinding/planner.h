// The base of the grid path planners: it owns what a search needs (a copy of
// the request, the cost map normalised to 1.0..2.0, the node pool, the open
// list and the closed set) and leaves the search to a derived planner.
// Calling order: setup (stop at 0), start, search, read the chain of parents
// from `result`, release; then start and search again, or setup anew.
#pragma once

#include <cstdint>
#include <vector>

#include "pathfinding/cell_node_table.h"
#include "pathfinding/node_factory.h"
#include "pathfinding/open_heap.h"
#include "pathfinding/path_node.h"

struct PathRequest {
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t goalX = 0;
    int32_t goalY = 0;
    uint8_t diagonalCost = 0;   // 1: a diagonal step costs 1.4142137 times the cell entered
    uint8_t allowDiagonal = 0;  // 1: 8 neighbours, 0: the 4 orthogonal ones
    int32_t poolSize = 0;       // nodes in the pool; 0: width × height
    int32_t openCapacity = 0;   // open-list slots; 0: width × height
    int32_t hashBits = 0;       // unused: a cell's node is found directly
    float weight = 0.0f;        // heuristic weight, limited to 0.0..1.0
    int32_t width = 0;
    int32_t height = 0;
    const double* cells = nullptr;  // cell (x, y) at x + y × width; ≤ 0 blocks it
};

// The cost-map value of a blocked cell.
constexpr float kBlockedCell = -1.0f;

class Planner {
public:
    uint8_t idle = 1;  // 0 from start until the search ends
    NodeFactory pool;
    PathRequest request;      // the last successful setup's, weight limited
    float* costs = nullptr;   // owned, width × height cells
    int32_t searchCount = 0;  // search calls since the last start or setup
    OpenHeap openList;        // by f, the lowest first; equal f the earliest in first
    CellNodeTable cellNodes;  // the node of each cell, open or closed
    int32_t closedNodes = 0;  // the closed set: nodes of cellNodes not in openList
    Node* result = nullptr;   // goal node of the last search that reached it
    // When set, every node closed is appended, in order: a record of the
    // search's course for checking it against another planner.
    std::vector<const Node*>* closingRecord = nullptr;

    Planner() = default;
    Planner(const Planner&) = delete;
    Planner& operator=(const Planner&) = delete;
    virtual ~Planner();

    // 1 when the planner is ready to start, 0 when the request is refused.
    int setup(const PathRequest& newRequest);
    virtual void start();
    // Runs the search to its end; 1 in every case, the outcome is `result`.
    virtual int search() = 0;
    // Every node back to the pool, both sets empty, no result.
    virtual void release();

    // g of the result node, -1.0 without a result.
    float pathCost() const;
    // Nodes in the chain from the result node to the start, 0 without one.
    int pathLength() const;
    int openCount() const;
    int closedCount() const;
    void freeCostMap();

protected:
    // A setup succeeded and its cost map and request are in place.
    bool ready() const { return costs != nullptr && request.width > 0; }
    // Takes a node from the pool for cell (x, y) and puts it into the open
    // list with key f; null when the pool or the open list is exhausted.
    Node* openNewNode(int32_t x, int32_t y, float f);
    // The node joins the closed set.
    void close(Node* node);
};
