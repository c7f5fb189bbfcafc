/*
 * Checks OpenHeap, which holds node indices keyed by f. Pop returns the lowest key first, equal
 * keys come out in arrival order, and −1 is returned when the heap is empty. The tests also cover
 * update, capacity limits and wraparound of the arrival counter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "pathfinding/open_heap.h"

namespace {

std::vector<int32_t> PopAll(OpenHeap& heap) {
    std::vector<int32_t> out;
    for (int32_t node = heap.pop(); node >= 0; node = heap.pop()) out.push_back(node);
    return out;
}

TEST(OpenHeap, LowestFirstAndEqualKeysInArrivalOrder) {
    OpenHeap heap;
    ASSERT_TRUE(heap.reset(6, 8));
    const float f[] = {3.0f, 1.0f, 3.0f, 0.0f, 1.0f};
    for (int32_t node = 0; node < 5; ++node) heap.push(node, f[node]);
    heap.push(1, 0.0f);  // already held: no change
    EXPECT_EQ(heap.size(), 5u);
    // An updated node comes after the nodes already held with its f.
    heap.update(2, 1.0f);
    EXPECT_TRUE(heap.contains(2));
    EXPECT_FALSE(heap.contains(5));
    // Node 3 holds key 0. Nodes 1 and 4 hold key 1 in arrival order, and node 2, updated to 1,
    // comes after them. Node 0 holds key 3.
    EXPECT_EQ(PopAll(heap), (std::vector<int32_t>{3, 1, 4, 2, 0}));
    EXPECT_FALSE(heap.contains(2));
}

TEST(OpenHeap, FullHeapTakesNothingMore) {
    OpenHeap heap;
    ASSERT_TRUE(heap.reset(2, 4));
    heap.push(0, 1.0f);
    heap.push(1, 2.0f);
    // The capacity is 2, so the third push is dropped and node 2 is never held.
    heap.push(2, 0.0f);
    EXPECT_TRUE(heap.full());
    EXPECT_FALSE(heap.contains(2));
    heap.clear();
    EXPECT_FALSE(heap.contains(0));
    EXPECT_EQ(heap.pop(), -1);
}

TEST(OpenHeap, ArrivalOrderSurvivesRunningOutOfNumbers) {
    OpenHeap heap;
    ASSERT_TRUE(heap.reset(8, 8));
    for (const float f : {2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        heap.clear();
        // Starting the counter four short of the maximum forces it to wrap in the middle of the
        // pushes. The order must survive the wrap, even when every key is NaN.
        heap.nextOrder = std::numeric_limits<uint32_t>::max() - 3;
        for (int32_t node = 0; node < 8; ++node) heap.push(node, node == 6 ? 1.0f : f);
        heap.update(6, f);
        EXPECT_EQ(PopAll(heap), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 6})) << f;
        EXPECT_LT(heap.nextOrder, 16u) << f;
    }
}

}  // namespace
