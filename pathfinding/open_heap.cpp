#include "pathfinding/open_heap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// NaN orders like every other NaN: a search whose f values are all NaN takes
// its nodes out in the order they came in.
float KeyOf(float f) { return std::isnan(f) ? std::numeric_limits<float>::infinity() : f; }

}  // namespace

OpenHeap::~OpenHeap() { freeArrays(); }

void OpenHeap::freeArrays() {
    delete[] entries;
    delete[] places;
    entries = nullptr;
    places = nullptr;
    capacity = nodeCount = count = 0;
}

bool OpenHeap::reset(uint32_t newCapacity, uint32_t nodes) {
    freeArrays();
    nextOrder = 0;
    entries = new (std::nothrow) Entry[newCapacity];
    places = new (std::nothrow) int32_t[nodes];
    if (entries == nullptr || places == nullptr) {
        freeArrays();
        return false;
    }
    std::fill(places, places + nodes, -1);
    capacity = newCapacity;
    nodeCount = nodes;
    return true;
}

void OpenHeap::clear() {
    for (uint32_t i = 0; i < count; ++i) places[entries[i].node] = -1;
    count = 0;
    nextOrder = 0;
}

uint32_t OpenHeap::takeOrder() {
    if (nextOrder == std::numeric_limits<uint32_t>::max()) {
        // Renumber the held entries from 0, keeping their order: sorted,
        // they are still a heap.
        std::sort(entries, entries + count, before);
        for (uint32_t i = 0; i < count; ++i) {
            entries[i].order = i;
            places[entries[i].node] = static_cast<int32_t>(i);
        }
        nextOrder = count;
    }
    return nextOrder++;
}

void OpenHeap::place(uint32_t at, const Entry& e) {
    entries[at] = e;
    places[e.node] = static_cast<int32_t>(at);
}

void OpenHeap::siftUp(uint32_t at, Entry e) {
    while (at > 0) {
        const uint32_t parent = (at - 1) / 2;
        if (!before(e, entries[parent])) break;
        place(at, entries[parent]);
        at = parent;
    }
    place(at, e);
}

void OpenHeap::siftDown(uint32_t at, Entry e) {
    for (;;) {
        uint32_t child = 2 * at + 1;
        if (child >= count) break;
        if (child + 1 < count && before(entries[child + 1], entries[child])) ++child;
        if (!before(entries[child], e)) break;
        place(at, entries[child]);
        at = child;
    }
    place(at, e);
}

void OpenHeap::push(int32_t node, float f) {
    if (full() || !(node >= 0 && static_cast<uint32_t>(node) < nodeCount) || contains(node)) return;
    const Entry e{KeyOf(f), takeOrder(), node};
    siftUp(count++, e);
}

void OpenHeap::update(int32_t node, float f) {
    if (!contains(node)) return;
    const Entry e{KeyOf(f), takeOrder(), node};
    const auto at = static_cast<uint32_t>(places[node]);
    // The new entry comes out no earlier than the old one when its f is not
    // lower, since its order is the latest.
    if (at > 0 && before(e, entries[(at - 1) / 2])) {
        siftUp(at, e);
    } else {
        siftDown(at, e);
    }
}

int32_t OpenHeap::pop() {
    if (count == 0) return -1;
    const int32_t first = entries[0].node;
    places[first] = -1;
    --count;
    if (count > 0) siftDown(0, entries[count]);
    return first;
}
