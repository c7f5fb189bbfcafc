#include "pathfinding/open_heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "pathfinding/search_block.h"

namespace {

// The bits of f as an unsigned number that orders like f: negative values
// reversed below the positive ones. f is NaN either for every node of a
// search or for none (a NaN weight); every NaN takes one value, so such a
// search takes its nodes out in the order they came in.
uint32_t OrderedBits(float f) {
    if (f != f) return std::numeric_limits<uint32_t>::max();
    if (f == 0.0f) f = 0.0f;  // -0 orders as +0
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

}  // namespace

OpenHeap::~OpenHeap() { freeArrays(); }

void OpenHeap::freeArrays() {
    FreeSearchBlock(keys);
    FreeSearchBlock(nodes);
    FreeSearchBlock(places);
    keys = nullptr;
    nodes = nullptr;
    places = nullptr;
    capacity = nodeCount = count = 0;
}

bool OpenHeap::reset(uint32_t newCapacity, uint32_t poolNodes) {
    freeArrays();
    nextOrder = 0;
    keys = AllocateSearchTable<uint64_t>(newCapacity);
    nodes = AllocateSearchTable<int32_t>(newCapacity);
    places = AllocateSearchTable<uint32_t>(poolNodes);
    if (keys == nullptr || nodes == nullptr || places == nullptr) {
        freeArrays();
        return false;
    }
    capacity = newCapacity;
    nodeCount = poolNodes;
    return true;
}

void OpenHeap::clear() {
    for (uint32_t i = 0; i < count; ++i) places[nodes[i]] = 0;
    count = 0;
    nextOrder = 0;
}

uint64_t OpenHeap::keyOf(float f) {
    if (nextOrder == std::numeric_limits<uint32_t>::max()) renumber();
    return uint64_t{OrderedBits(f)} << 32 | nextOrder++;
}

void OpenHeap::renumber() {
    // Heap sort in place: each first entry taken out goes to the slot the
    // heap gives up, which leaves the entries in falling order.
    const uint32_t n = count;
    while (count > 0) {
        const uint64_t key = keys[0];
        const int32_t node = nodes[0];
        --count;
        if (count > 0) siftDown(0, keys[count], nodes[count]);
        keys[count] = key;
        nodes[count] = node;
    }
    std::reverse(keys, keys + n);
    std::reverse(nodes, nodes + n);
    // Sorted, the entries are a heap; their orders become 0..n − 1.
    count = n;
    for (uint32_t i = 0; i < n; ++i) place(i, (keys[i] & ~uint64_t{0xFFFFFFFF}) | i, nodes[i]);
    nextOrder = n;
}

void OpenHeap::place(uint32_t at, uint64_t key, int32_t node) {
    keys[at] = key;
    nodes[at] = node;
    places[node] = at + 1;
}

void OpenHeap::siftUp(uint32_t at, uint64_t key, int32_t node) {
    while (at > 0) {
        const uint32_t parent = (at - 1) / 2;
        if (keys[parent] < key) break;
        place(at, keys[parent], nodes[parent]);
        at = parent;
    }
    place(at, key, node);
}

void OpenHeap::siftDown(uint32_t at, uint64_t key, int32_t node) {
    for (;;) {
        uint32_t child = 2 * at + 1;
        if (child >= count) break;
        if (child + 1 < count && keys[child + 1] < keys[child]) ++child;
        if (key < keys[child]) break;
        place(at, keys[child], nodes[child]);
        at = child;
    }
    place(at, key, node);
}

void OpenHeap::push(int32_t node, float f) {
    if (full() || !(node >= 0 && static_cast<uint32_t>(node) < nodeCount) || contains(node)) return;
    const uint64_t key = keyOf(f);
    siftUp(count++, key, node);
}

void OpenHeap::update(int32_t node, float f) {
    if (!contains(node)) return;
    const uint64_t key = keyOf(f);
    const uint32_t at = places[node] - 1;
    if (at > 0 && key < keys[(at - 1) / 2]) {
        siftUp(at, key, node);
    } else {
        siftDown(at, key, node);
    }
}

int32_t OpenHeap::pop() {
    if (count == 0) return -1;
    const int32_t first = nodes[0];
    places[first] = 0;
    --count;
    if (count > 0) siftDown(0, keys[count], nodes[count]);
    return first;
}
