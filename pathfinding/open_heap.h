// The open list of a path search: the nodes waiting to be expanded, taken
// out lowest f first and, among equal f, in the order they were put in. It is
// a binary heap of pool indices; each node's place in it is kept, so a node
// is found, moved or taken out without a scan. Nothing allocates after reset.
#pragma once

#include <cstdint>

class OpenHeap {
public:
    // Per entry, in heap order: the sort key (f in its high half, the order
    // the node came in in its low half) and the node's pool index.
    uint64_t* keys = nullptr;
    int32_t* nodes = nullptr;
    uint32_t* places = nullptr;  // per pool index: its entry + 1, 0 when not held
    uint32_t capacity = 0;
    uint32_t nodeCount = 0;      // pool indices 0..nodeCount − 1
    uint32_t count = 0;
    uint32_t nextOrder = 0;      // the order the next node put in receives

    OpenHeap() = default;
    OpenHeap(const OpenHeap&) = delete;
    OpenHeap& operator=(const OpenHeap&) = delete;
    ~OpenHeap();

    // Empties the heap and gives it room for `capacity` nodes of a pool of
    // `nodes`. False when the memory cannot be had: the heap then has no room.
    bool reset(uint32_t capacity, uint32_t nodes);
    void clear();

    uint32_t size() const { return count; }
    bool full() const { return count == capacity; }
    bool contains(int32_t node) const {
        return node >= 0 && static_cast<uint32_t>(node) < nodeCount && places[node] != 0;
    }

    // Puts in a node not held, after every held node of the same f. Nothing
    // when the heap is full.
    void push(int32_t node, float f);
    // Takes out a held node and puts it back with the key f, as push would.
    void update(int32_t node, float f);
    // Takes out the first node: the lowest f, the earliest put in among
    // equal f. -1 when the heap is empty.
    int32_t pop();

private:
    uint64_t keyOf(float f);
    // Gives the held entries the orders 0, 1, … in the order they hold.
    void renumber();
    void place(uint32_t at, uint64_t key, int32_t node);
    void siftUp(uint32_t at, uint64_t key, int32_t node);
    void siftDown(uint32_t at, uint64_t key, int32_t node);
    void freeArrays();
};
