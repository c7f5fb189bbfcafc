// The node pool of a path search: every node is allocated up front, in one
// block, and handed out in index order. Nodes come back only all together, by lowering
// the index as many times as nodes were taken.
#pragma once

#include <cstdint>

#include "pathfinding/path_node.h"

class NodeFactory {
public:
    int32_t count = 0;        // number of nodes
    Node* nodes = nullptr;    // `count` owned nodes
    int32_t nextFree = 0;     // index of the next node to hand out

    NodeFactory() = default;
    NodeFactory(const NodeFactory&) = delete;
    NodeFactory& operator=(const NodeFactory&) = delete;
    virtual ~NodeFactory();

    // Replaces the pool with n fresh nodes: 1, or 0 when n is 0 (nothing
    // changes then) or the memory cannot be had (the pool is then empty).
    int init(int32_t n);
    // The next free node, or null when the pool is exhausted.
    Node* take();
    // One node comes back; nothing below 0.
    void giveBack();
    // The index of a node of this pool.
    int32_t indexOf(const Node* node) const { return static_cast<int32_t>(node - nodes); }

private:
    void deleteNodes();
};
