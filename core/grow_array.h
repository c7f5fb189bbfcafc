// The runtime's growable array: `count` elements in use out of `capacity`
// default-constructed ones. It grows to `initial` elements first, then to the
// next multiple of `step` above the size asked for, and never shrinks.
#pragma once

#include <cstdint>
#include <limits>

#include "core/error_state.h"

template <class T>
class GrowArray {
public:
    T* data = nullptr;
    int count = 0;
    int capacity = 0;
    int step;
    int initial;

    explicit GrowArray(int growthStep = 128, int firstCapacity = 512)
        : step(growthStep), initial(firstCapacity) {}
    GrowArray(const GrowArray& other) : step(other.step), initial(other.initial) { assign(other); }
    // Copies the elements only: each array keeps its own growth rule.
    GrowArray& operator=(const GrowArray& other) {
        assign(other);
        return *this;
    }
    ~GrowArray() { clear(); }

    // Makes room for n elements; a request of `capacity` or more rebuilds the
    // array. A capacity that cannot be held ends the program with error 7.
    void reserve(int n) {
        if (n < capacity) return;
        const int64_t wanted = n <= initial ? initial : int64_t{n} / step * step + step;
        if (wanted > std::numeric_limits<int>::max()) {
            FailWithError(kErrorArgument);
            return;
        }
        T* block = new T[wanted];
        for (int i = 0; i < count; ++i) block[i] = data[i];
        delete[] data;
        data = block;
        capacity = static_cast<int>(wanted);
    }

    void append(const T& element) {
        if (count + 1 < capacity) {
            data[count++] = element;
            return;
        }
        // The element may be one of ours, which the rebuild releases.
        const T kept = element;
        reserve(count + 1);
        if (count < capacity) data[count++] = kept;
    }

    void assign(const GrowArray& other) {
        if (&other == this) return;
        reserve(other.count);
        if (other.count > capacity) return;
        count = other.count;
        for (int i = 0; i < count; ++i) data[i] = other.data[i];
    }

    // Moves the last element into position i; the order is not kept.
    void removeAt(int i) {
        if (i < 0 || i >= count) return;
        --count;
        data[i] = data[count];
    }

    void clear() {
        delete[] data;
        data = nullptr;
        capacity = 0;
        count = 0;
    }
};
