#include "pathfinding/node_factory.h"

#include <new>

NodeFactory::~NodeFactory() { deleteNodes(); }

void NodeFactory::deleteNodes() {
    delete[] nodes;
    nodes = nullptr;
    count = 0;
    nextFree = 0;
}

int NodeFactory::init(int32_t n) {
    if (n == 0) return 0;
    deleteNodes();
    if (n < 0) return 0;
    nodes = new (std::nothrow) Node[n];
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
