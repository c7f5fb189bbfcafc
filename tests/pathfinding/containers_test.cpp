/*
 * Unit tests for three containers: the NodeFactory node pool, the NodeHashTable closed set with
 * its NodeHashCursor, and the FixedDeque ring buffer. Nodes come from the pool in index order, the
 * hash table chains them by cell, and releaseAll hands them back to the pool one at a time. The
 * deque tests cover wrapped layouts, refused positions, and a long random comparison against
 * std::deque.
 */
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "pathfinding/fixed_deque.h"
#include "pathfinding/node_factory.h"
#include "pathfinding/node_hash_table.h"

namespace {

TEST(NodeFactory, HandsOutInIndexOrderUntilExhausted) {
    NodeFactory pool;
    // An uninitialised pool hands out nothing.
    EXPECT_EQ(pool.take(), nullptr);
    ASSERT_EQ(pool.init(2), 1);
    EXPECT_EQ(pool.init(0), 0);  // keeps the pool of two
    EXPECT_EQ(pool.take(), &pool.nodes[0]);
    EXPECT_EQ(pool.take(), &pool.nodes[1]);
    EXPECT_EQ(pool.take(), nullptr);
    // Three give-backs after two takes leave nextFree at 0, not below it.
    pool.giveBack();
    pool.giveBack();
    pool.giveBack();
    EXPECT_EQ(pool.nextFree, 0);
    EXPECT_EQ(pool.take(), &pool.nodes[0]);
    // Unlike init(0), which keeps the existing pool, a negative size empties it.
    EXPECT_EQ(pool.init(-1), 0);
    EXPECT_EQ(pool.count, 0);
    EXPECT_EQ(pool.take(), nullptr);
}

TEST(NodeHashTable, ResizeKeepsEvenBitsUpTo24) {
    const struct {
        int asked, bits;
    } cases[] = {{9, 8}, {8, 8}, {25, 24}, {-1, 24}, {0, 0}, {1, 0}};
    for (const auto& c : cases) {
        NodeHashTable table;
        EXPECT_EQ(table.resize(c.asked), c.bits) << c.asked;
        EXPECT_EQ(table.bucketCount(), 1 << c.bits) << c.asked;
    }
}

// With 8 bits the index is consistent with the low four bits of x plus 16 times the low four bits
// of y. So (1, 2) gives 1 + 32 = 33, (16, 32) wraps to 0, and (−1, −1) keeps its low bits for 255.
// With 0 bits every cell lands in bucket 0.
TEST(NodeHashTable, BucketIndexTakesLowBitsOfXAndY) {
    NodeHashTable table;
    table.resize(8);
    EXPECT_EQ(table.bucketIndex(0, 0), 0);
    EXPECT_EQ(table.bucketIndex(16, 32), 0);
    EXPECT_EQ(table.bucketIndex(15, 15), 255);
    EXPECT_EQ(table.bucketIndex(1, 2), 33);
    EXPECT_EQ(table.bucketIndex(-1, -1), 255);
    table.resize(0);
    EXPECT_EQ(table.bucketIndex(123, -7), 0);
}

struct ChainFixture : ::testing::Test {
    NodeHashTable table;
    // a, b, c share bucket 0 (chain c, b, a); d lies in bucket 1.
    Node a{nullptr, 0, 0, 0, 0, nullptr}, b{nullptr, 16, 0, 0, 0, nullptr},
        c{nullptr, 0, 16, 0, 0, nullptr}, d{nullptr, 1, 0, 0, 0, nullptr};
    void SetUp() override {
        table.resize(8);
        for (Node* n : {&a, &b, &c, &d}) ASSERT_EQ(table.insert(n), 1);
    }
};

TEST_F(ChainFixture, InsertRefusesNullAndDuplicates) {
    // Inserting b a second time, or inserting null, is refused, and the count stays at 4.
    EXPECT_EQ(table.insert(&b), 0);
    EXPECT_EQ(table.insert(nullptr), 0);
    EXPECT_EQ(table.count(), 4);
}

TEST_F(ChainFixture, FindAndRemoveInTheMiddleOfAChain) {
    NodeHashCursor cursor(&table);
    EXPECT_EQ(cursor.find(32, 32), nullptr);
    // A remove that follows a failed find removes nothing.
    EXPECT_EQ(cursor.remove(), nullptr);
    EXPECT_EQ(cursor.find(16, 0), &b);
    // Unlinking b from the middle of the chain must leave both c, ahead of it, and a, behind it,
    // still findable.
    EXPECT_EQ(cursor.remove(), &b);
    EXPECT_EQ(cursor.find(0, 16), &c);
    EXPECT_EQ(cursor.find(0, 0), &a);
    EXPECT_EQ(cursor.find(16, 0), nullptr);
    EXPECT_EQ(table.count(), 3);
    EXPECT_EQ(NodeHashCursor(nullptr).find(0, 0), nullptr);
}

TEST_F(ChainFixture, CursorWalksAndExtractsEveryNode) {
    NodeHashCursor cursor(&table);
    std::vector<Node*> walked;
    for (Node* n = cursor.first(); n != nullptr; n = cursor.next()) walked.push_back(n);
    // The walk visits bucket 0 from the head of its chain (the most recent insert, c, first) and
    // then bucket 1.
    EXPECT_EQ(walked, (std::vector<Node*>{&c, &b, &a, &d}));

    std::vector<Node*> extracted;
    cursor.first();
    while (Node* n = cursor.extract()) extracted.push_back(n);
    EXPECT_EQ(extracted, walked);
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(cursor.first(), nullptr);
}

TEST_F(ChainFixture, CopiesShareTheChainsAndReleaseGivesBackOnePerNode) {
    NodeHashTable copy(table);
    EXPECT_EQ(copy.count(), 4);
    // Clearing the copy leaves the original's four nodes in place.
    copy.clear();
    EXPECT_EQ(table.count(), 4);
    copy = table;
    copy = copy;
    EXPECT_EQ(NodeHashCursor(&copy).find(1, 0), &d);

    NodeFactory pool;
    pool.init(6);
    for (int i = 0; i < 5; ++i) pool.take();
    // Five nodes were taken and four sit in the table. Giving back one per node leaves nextFree at
    // 1.
    table.releaseAll(pool);
    EXPECT_EQ(pool.nextFree, 1);
    EXPECT_EQ(table.count(), 0);
}

// A deque of capacity 4 whose elements 10, 11, 12 lie in slots 3, 0, 1.
void MakeWrapped(FixedDeque<int>& d) {
    // Pushing 0, 0, 0, 10 fills slots 0 to 3. Removing three from the front moves head to 3. Then
    // 11 and 12 wrap into slots 0 and 1, leaving tail at 2.
    d.reset(4);
    for (int v : {0, 0, 0, 10}) d.pushBack(v);
    for (int i = 0; i < 3; ++i) d.removeAt(0);
    d.pushBack(11);
    d.pushBack(12);
}

std::vector<int> Contents(const FixedDeque<int>& d) {
    std::vector<int> out;
    for (uint32_t p = 0; p < d.size(); ++p) out.push_back(d.at(p));
    return out;
}

TEST(FixedDeque, InsertInsideAWrappedDequeRebuildsFromSlotZero) {
    FixedDeque<int> d;
    MakeWrapped(d);
    ASSERT_EQ(d.head, 3u);
    ASSERT_EQ(d.tail, 2u);
    // An insert that lands inside a wrapped range lays the elements out again starting at slot 0.
    // Once all four slots are used, head equals tail at 0.
    EXPECT_EQ(d.insertAt(1, 99), 1);
    EXPECT_EQ(Contents(d), (std::vector<int>{10, 99, 11, 12}));
    EXPECT_EQ(d.buffer[0], 10);
    EXPECT_EQ(d.head, 0u);
    EXPECT_EQ(d.tail, 0u);
    EXPECT_TRUE(d.full());
    // A full deque refuses every insert, at any position.
    EXPECT_EQ(d.insertAt(4, 1), 0);
    EXPECT_EQ(d.insertAt(0, 1), 0);
}

TEST(FixedDeque, RemoveTheLastPositionOfAWrappedDeque) {
    FixedDeque<int> d;
    MakeWrapped(d);
    EXPECT_EQ(d.removeAt(2), 1);
    EXPECT_EQ(Contents(d), (std::vector<int>{10, 11}));
}

TEST(FixedDeque, RefusesPositionsPastTheEndAndEmptyOrFullDeques) {
    FixedDeque<int> d;
    // A deque that has never been reset has no capacity, so pushBack is silently ignored.
    EXPECT_EQ(d.insertAt(0, 1), 0);  // no slot at all
    d.pushBack(1);
    EXPECT_EQ(d.size(), 0u);
    d.reset(4);
    EXPECT_EQ(d.removeAt(0), 0);
    EXPECT_EQ(d.popBack(), 0);
    // Inserting at position size (here 0) appends, but a position beyond size is refused.
    EXPECT_EQ(d.insertAt(0, 5), 1);
    EXPECT_EQ(d.insertAt(2, 6), 0);
    EXPECT_EQ(d.insertAt(5, 6), 0);  // would alias the tail slot
    EXPECT_EQ(d.removeAt(1), 0);
    // Reading past the size returns 0 here.
    EXPECT_EQ(d.at(1), 0);
    EXPECT_EQ(d.removeAt(0), 1);
    EXPECT_EQ(d.empty, 1);
    EXPECT_EQ(d.size(), 0u);
}

TEST(FixedDeque, MatchesAStandardDequeUnderRandomEdits) {
    std::mt19937 random(7);
    FixedDeque<int> d;
    d.reset(9);
    std::deque<int> model;
    for (int step = 0; step < 3000; ++step) {
        // Positions run up to size + 1, so refused inserts (beyond the end or into a full deque)
        // and refused removes are exercised too, and the deque must stay unchanged after each
        // refusal.
        const uint32_t p = random() % (model.size() + 2);
        if (random() % 2 == 0) {
            const bool fits = p <= model.size() && model.size() < 9;
            ASSERT_EQ(d.insertAt(p, step), fits ? 1 : 0);
            if (fits) model.insert(model.begin() + p, step);
        } else {
            const bool inside = p < model.size();
            ASSERT_EQ(d.removeAt(p), inside ? 1 : 0);
            if (inside) model.erase(model.begin() + p);
        }
        ASSERT_EQ(Contents(d), std::vector<int>(model.begin(), model.end())) << step;
    }
}

}  // namespace
