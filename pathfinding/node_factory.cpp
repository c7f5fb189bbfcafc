/*
 * Hands out the nodes of one preallocated block in index order and takes them back by count.
 */
#include "pathfinding/node_factory.h"

#include "pathfinding/search_block.h"

NodeFactory::~NodeFactory() { deleteNodes(); }

void NodeFactory::deleteNodes() {
    FreeSearchBlock(nodes);
    nodes = nullptr;
    count = 0;
    nextFree = 0;
}

int NodeFactory::init(int32_t n) {
    // An n of 0 returns before the old pool is freed, so that pool stays; a negative n frees it
    // first.
    if (n == 0) return 0;
    deleteNodes();
    if (n < 0) return 0;
    nodes = AllocateSearchTable<Node>(static_cast<size_t>(n));
    if (nodes == nullptr) return 0;
    count = n;
    return 1;
}

Node* NodeFactory::take() {
    if (nodes == nullptr || nextFree >= count) return nullptr;
    return &nodes[nextFree++];
}

void NodeFactory::giveBack() {
    if (nextFree > 0) --nextFree;
}
