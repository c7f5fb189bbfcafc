// A fixed-capacity ring buffer that inserts and removes at any position.
// Both buffers are allocated by reset; a middle insert or removal rebuilds
// the sequence in the second buffer from slot 0 and swaps the two, so no
// operation after reset allocates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class FixedDeque {
public:
    T* buffer = nullptr;
    T* scratch = nullptr;
    uint32_t capacity = 0;
    uint32_t head = 0;    // slot of position 0
    uint32_t tail = 0;    // slot after the last element
    uint8_t empty = 1;    // with head == tail: 1 empty, 0 full

    FixedDeque() = default;
    FixedDeque(const FixedDeque&) = delete;
    FixedDeque& operator=(const FixedDeque&) = delete;
    virtual ~FixedDeque() { freeBuffers(); }

    // Empties the deque and gives it n slots. False when the buffers cannot
    // be had; the deque then has no slot.
    bool reset(uint32_t n) {
        freeBuffers();
        head = tail = 0;
        empty = 1;
        capacity = 0;
        if (n == 0) return true;
        buffer = new (std::nothrow) T[n];
        scratch = new (std::nothrow) T[n];
        if (buffer == nullptr || scratch == nullptr) {
            freeBuffers();
            return false;
        }
        capacity = n;
        return true;
    }

    void clear() {
        head = tail = 0;
        empty = 1;
    }

    uint32_t size() const {
        if (empty) return 0;
        return tail > head ? tail - head : tail + capacity - head;
    }

    bool full() const { return size() == capacity; }

    // The element at position p; T() for a position past the end.
    T at(uint32_t p) const { return p < size() ? buffer[slotOf(p)] : T(); }

    void pushBack(const T& e) {
        if (full()) return;
        buffer[tail] = e;
        tail = tail + 1 == capacity ? 0 : tail + 1;
        empty = 0;
    }

    // The last element, taken out; T() on an empty deque.
    T popBack() {
        if (empty) return T();
        tail = tail == 0 ? capacity - 1 : tail - 1;
        if (head == tail) empty = 1;
        return buffer[tail];
    }

    // 1 when e now stands at position p, 0 when nothing changed (a full
    // deque, or p past the size).
    int insertAt(uint32_t p, const T& e) {
        const uint32_t n = size();
        if (p > n || full()) return 0;
        if (p == n) {
            pushBack(e);
        } else if (p == 0) {
            head = head == 0 ? capacity - 1 : head - 1;
            buffer[head] = e;
            empty = 0;
        } else {
            T* out = copyPositions(0, p, scratch);
            *out++ = e;
            copyPositions(p, n - p, out);
            rebuilt(n + 1);
        }
        return 1;
    }

    // 1 when the element at position p is gone and the later ones moved one
    // position nearer the head, 0 when p is not a position of an element.
    int removeAt(uint32_t p) {
        const uint32_t n = size();
        if (p >= n) return 0;
        if (p == n - 1) {
            popBack();
        } else if (p == 0) {
            head = head + 1 == capacity ? 0 : head + 1;
            if (head == tail) empty = 1;
        } else {
            T* out = copyPositions(0, p, scratch);
            copyPositions(p + 1, n - p - 1, out);
            rebuilt(n - 1);
        }
        return 1;
    }

private:
    uint32_t slotOf(uint32_t p) const {
        const uint64_t slot = uint64_t{head} + p;
        return static_cast<uint32_t>(slot >= capacity ? slot - capacity : slot);
    }

    // Copies `count` elements from position `from` on, as the one or two
    // runs they form in the ring; returns the end of the copy.
    T* copyPositions(uint32_t from, uint32_t count, T* out) const {
        if (count == 0) return out;
        const uint32_t start = slotOf(from);
        const uint32_t firstRun = std::min(count, capacity - start);
        out = std::copy(buffer + start, buffer + start + firstRun, out);
        return std::copy(buffer, buffer + (count - firstRun), out);
    }

    // The sequence of `n` elements now starts at slot 0 of `scratch`.
    void rebuilt(uint32_t n) {
        std::swap(buffer, scratch);
        head = 0;
        tail = n == capacity ? 0 : n;
        empty = n == 0;
    }

    void freeBuffers() {
        delete[] buffer;
        delete[] scratch;
        buffer = scratch = nullptr;
    }
};
