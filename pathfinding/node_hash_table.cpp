/*
 * Keeps the closed nodes in hash chains by cell, threaded through Node::next, and walks them with
 * a cursor. The cursor holds link, the pointer to the current node, so unlinking a node takes one
 * write and no search for its predecessor.
 */
#include "pathfinding/node_hash_table.h"

#include <algorithm>
#include <new>

NodeHashTable::NodeHashTable() : buckets(new Node*[1]{nullptr}) {}

NodeHashTable::NodeHashTable(const NodeHashTable& other) { copyFrom(other); }

NodeHashTable& NodeHashTable::operator=(const NodeHashTable& other) {
    if (&other == this) return *this;
    freeBuckets();
    copyFrom(other);
    return *this;
}

NodeHashTable::~NodeHashTable() { freeBuckets(); }

void NodeHashTable::copyFrom(const NodeHashTable& other) {
    bits = other.bits;
    const int32_t n = other.bucketCount();
    buckets = n == 0 ? nullptr : new Node*[n];
    std::copy(other.buckets, other.buckets + n, buckets);
}

void NodeHashTable::freeBuckets() {
    delete[] buckets;
    buckets = nullptr;
}

int NodeHashTable::resize(int b) {
    // The unsigned test also catches negative values; b 9 gives 8 bits (256 buckets), and −3 gives
    // 24.
    const int newBits = static_cast<unsigned>(b) > 24u ? 24 : (b & ~1);
    // The () sets every new bucket to null.
    Node** fresh = new (std::nothrow) Node*[size_t{1} << newBits]();
    if (fresh == nullptr) {
        clear();
        return bits;
    }
    freeBuckets();
    buckets = fresh;
    bits = newBits;
    return bits;
}

int NodeHashTable::bucketIndex(int x, int y) const {
    const int half = bits / 2;
    const int mask = (1 << half) - 1;
    // For example, bits 8 give half 4 and mask 15, so x 18 and y 3 give 2 | 48 = 50.
    return (x & mask) | ((y & mask) << half);
}

int NodeHashTable::insert(Node* node) {
    if (node == nullptr || buckets == nullptr) return 0;
    Node*& head = buckets[bucketIndex(node->x, node->y)];
    // Duplicates are rejected by pointer, not by cell: a second node of the same cell still goes
    // in, at the head of the chain.
    for (Node* n = head; n != nullptr; n = n->next) {
        if (n == node) return 0;
    }
    node->next = head;
    head = node;
    return 1;
}

int NodeHashTable::count() const {
    int total = 0;
    for (int32_t i = 0; i < bucketCount(); ++i) {
        for (Node* n = buckets[i]; n != nullptr; n = n->next) ++total;
    }
    return total;
}

void NodeHashTable::clear() { std::fill(buckets, buckets + bucketCount(), nullptr); }

void NodeHashTable::releaseAll(NodeFactory& pool) {
    for (int32_t i = bucketCount() - 1; i >= 0; --i) {
        // The pool only counts nodes back, so which node each call stands for does not matter.
        for (Node* n = buckets[i]; n != nullptr; n = n->next) pool.giveBack();
    }
    clear();
}

Node* NodeHashCursor::find(int x, int y) {
    if (table == nullptr || table->buckets == nullptr) return nullptr;
    bucket = table->bucketIndex(x, y);
    link = &table->buckets[bucket];
    while (*link != nullptr && ((*link)->x != x || (*link)->y != y)) link = &(*link)->next;
    node = *link;
    return node;
}

Node* NodeHashCursor::remove() {
    if (node == nullptr) return nullptr;
    *link = node->next;
    return node;
}

bool NodeHashCursor::moveToBucketFrom(int32_t from) {
    for (int32_t i = from; i < table->bucketCount(); ++i) {
        if (table->buckets[i] != nullptr) {
            bucket = i;
            link = &table->buckets[i];
            node = *link;
            return true;
        }
    }
    return false;
}

Node* NodeHashCursor::first() {
    if (table == nullptr) return nullptr;
    if (!moveToBucketFrom(0)) node = nullptr;
    return node;
}

Node* NodeHashCursor::next() {
    if (node == nullptr) return nullptr;
    if (node->next != nullptr) {
        // link becomes the previous node's next field, which is the pointer that now holds the
        // current node.
        link = &node->next;
        node = node->next;
    } else if (!moveToBucketFrom(bucket + 1)) {
        node = nullptr;
    }
    return node;
}

Node* NodeHashCursor::extract() {
    Node* const current = node;
    if (current == nullptr) return nullptr;
    // link is saved because moveToBucketFrom replaces it. When the successor is in the same chain,
    // link is left as it is, and after the unlink it is exactly the pointer that holds the new
    // current node.
    Node** const oldLink = link;
    if (current->next != nullptr) {
        node = current->next;
    } else if (!moveToBucketFrom(bucket + 1)) {
        node = nullptr;
    }
    *oldLink = current->next;
    return current;
}
