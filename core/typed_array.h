// BASIC arrays of strings, bytes and records, with the addressing and index
// tests of NumberArray. Every element reads as constructed after a DIM:
// strings empty, bytes 0, records at their initial value (T's default value).
// The storage is taken zeroed and its elements are constructed a chunk at a
// time when the program first reaches one, so a DIM costs nothing until the
// elements are used, however large.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/array_shape.h"
#include "core/error_state.h"

template <class T>
class TypedArray {
    static_assert(alignof(T) <= alignof(std::max_align_t), "the storage comes from calloc");

public:
    T* data = nullptr;  // storage for `capacity` elements, constructed chunk by chunk (at)
    int stride1 = 0;
    int stride2 = 0;
    int stride3 = 0;
    int dim0 = 0;
    int dim1 = 0;
    int dim2 = 0;
    int dim3 = 0;
    int dimensionCount = 0;
    int capacity = 0;

    TypedArray() = default;
    TypedArray(const TypedArray&) = delete;
    TypedArray& operator=(const TypedArray&) = delete;
    ~TypedArray() { releaseStorage(); }

    // DIM: every element the program can reach becomes empty, 0 or initial.
    void dim(double s0, double s1 = 0, double s2 = 0, double s3 = 0) {
        const ArrayShape shape = ShapeForDim(s0, s1, s2, s3, 64);
        if (!shape.fits) {
            FailWithError(kErrorArgument);
            return;
        }
        if (shape.emptied || shape.capacity > capacity) {
            void* block = std::calloc(size_t(shape.capacity), sizeof(T));
            if (block == nullptr) {
                FailWithError(kErrorArgument);
                return;
            }
            releaseStorage();
            data = static_cast<T*>(block);
            capacity = shape.capacity;
            built.assign(size_t(capacity - 1) / kChunk + 1, false);
        } else {
            // Only elements that were ever constructed can hold anything.
            for (size_t chunk = 0; chunk < built.size() && chunk * kChunk < size_t(shape.capacity); ++chunk) {
                if (!built[chunk]) continue;
                const size_t end = std::min((chunk + 1) * kChunk, size_t(shape.capacity));
                for (size_t i = chunk * kChunk; i < end; ++i) data[i] = T();
            }
        }
        ApplyShape(*this, shape);
    }

    // The element at the indices; a bad index ends the program with error 9
    // (and gives a scratch element should the ending already be under way).
    T* at(int i0, int i1 = 0, int i2 = 0, int i3 = 0) {
        const int64_t offset = ElementOffset(*this, i0, i1, i2, i3);
        if (offset >= 0 && offset < capacity) build(size_t(offset) / kChunk);
        return CheckedElement(*this, i0, i1, i2, i3);
    }

    // Destroys the elements and releases the storage: the array is as never
    // dimensioned.
    void release() {
        releaseStorage();
        ApplyShape(*this, ArrayShape());
    }

private:
    // Elements constructed together on first use.
    static constexpr size_t kChunk = 1024;
    std::vector<bool> built;  // per chunk of the storage: constructed

    void build(size_t chunk) {
        if (built[chunk]) return;
        const size_t end = std::min((chunk + 1) * kChunk, size_t(capacity));
        for (size_t i = chunk * kChunk; i < end; ++i) new (data + i) T();
        built[chunk] = true;
    }

    void releaseStorage() {
        for (size_t chunk = built.size(); chunk-- > 0;) {
            if (!built[chunk]) continue;
            const size_t end = std::min((chunk + 1) * kChunk, size_t(capacity));
            for (size_t i = end; i-- > chunk * kChunk;) data[i].~T();
        }
        std::free(data);
        data = nullptr;
        capacity = 0;
        built.clear();
    }
};
