// One cell of a path search: where it is, how it was reached and what it
// costs. Nodes come from a NodeFactory, which sets nothing: whoever takes a
// node fills in the fields it needs.
#pragma once

#include <cstdint>

struct Node {
    Node* parent;  // predecessor on the path; null for the start node
    int32_t x;
    int32_t y;
    float f;     // ordering key in the open list
    float g;     // cost of the path from the start to this cell
    Node* next;  // next node in the same NodeHashTable bucket chain
};
