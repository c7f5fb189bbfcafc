// The grid search as it stood before the open list became a heap and the
// closed set a per-cell table: an ordered list searched from the tail for
// members and a hashed closed set. Kept to check the planner against, step
// for step. It borrows the request and cost map of a planner that is set up.
#pragma once

#include <vector>

#include "pathfinding/fixed_deque.h"
#include "pathfinding/node_factory.h"
#include "pathfinding/node_hash_table.h"
#include "pathfinding/planner.h"

class ReferenceSearch {
public:
    explicit ReferenceSearch(const Planner& setUp);

    // Start and search to the end.
    void run();

    PathRequest request;
    const float* costs;
    NodeFactory pool;
    FixedDeque<Node*> openList;  // ordered by f, the lowest at the tail
    NodeHashTable closedSet;
    Node* result = nullptr;
    std::vector<const Node*> closingOrder;  // every node closed, in order

private:
    void insertOpen(Node* node);
};
