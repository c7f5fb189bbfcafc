// The closed set of a path search: chains of nodes hashed by cell. The table
// owns its bucket array, never the nodes. A NodeHashCursor walks it, finds a
// cell and unlinks nodes.
#pragma once

#include <cstdint>

#include "pathfinding/node_factory.h"
#include "pathfinding/path_node.h"

class NodeHashTable {
public:
    Node** buckets = nullptr;  // 2^bits chain heads, linked through Node::next
    int32_t bits = 0;          // even, 0..24

    // One empty bucket.
    NodeHashTable();
    // Copies share the node chains: only the bucket array is copied.
    NodeHashTable(const NodeHashTable& other);
    NodeHashTable& operator=(const NodeHashTable& other);
    virtual ~NodeHashTable();

    // Frees the bucket array; the table can then only be resized or destroyed.
    void freeBuckets();
    // Empties the table and gives it 2^bits buckets: bits is b with its low
    // bit cleared, or 24 for b above 24 or negative. Returns the bits. Should
    // the new array not be had, the old one is kept, emptied.
    int resize(int b);
    // Low half of the index from x, high half from y.
    int bucketIndex(int x, int y) const;
    // 1 when the node was added; 0 for null or a node already in its chain.
    int insert(Node* node);
    int count() const;
    // Every bucket empty; the nodes are not touched.
    void clear();
    // One node given back to the pool per node held, then every bucket empty.
    void releaseAll(NodeFactory& pool);

    // Number of buckets; 0 without a bucket array.
    int32_t bucketCount() const { return buckets == nullptr ? 0 : int32_t{1} << bits; }

private:
    void copyFrom(const NodeHashTable& other);
};

class NodeHashCursor {
public:
    NodeHashTable* table;
    int32_t bucket = 0;     // index of the current bucket
    Node* node = nullptr;   // current node, null when there is none
    Node** link = nullptr;  // the pointer that points at the current node

    explicit NodeHashCursor(NodeHashTable* table) : table(table) {}

    // The node of the cell, or null (link then points at the null that ends
    // the cell's chain).
    Node* find(int x, int y);
    // Unlinks the current node from its chain and returns it; the cursor still
    // holds it.
    Node* remove();
    // The head of the first non-empty bucket.
    Node* first();
    // The node after the current one, in its chain or in a later bucket.
    Node* next();
    // Unlinks the current node, moves on to the next one and returns the
    // unlinked node.
    Node* extract();

private:
    // Moves to the head of the first non-empty bucket from `from` on; false
    // (the cursor unchanged) when there is none.
    bool moveToBucketFrom(int32_t from);
};
