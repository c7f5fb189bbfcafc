// BASIC arrays of strings, bytes and records, with the addressing and index
// tests of NumberArray. Every element is constructed: strings empty, bytes 0,
// records at their initial value (T's default value).
#pragma once

#include <cstdint>
#include <new>

#include "core/array_shape.h"
#include "core/error_state.h"

template <class T>
class TypedArray {
public:
    T* data = nullptr;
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
    ~TypedArray() { delete[] data; }

    // DIM: every element the program can reach becomes empty, 0 or initial.
    void dim(double s0, double s1 = 0, double s2 = 0, double s3 = 0) {
        const ArrayShape shape = ShapeForDim(s0, s1, s2, s3, 64);
        if (!shape.fits) {
            FailWithError(kErrorArgument);
            return;
        }
        if (shape.emptied || shape.capacity > capacity) {
            T* block = new (std::nothrow) T[shape.capacity]();
            if (block == nullptr) {
                FailWithError(kErrorArgument);
                return;
            }
            delete[] data;
            data = block;
            capacity = shape.capacity;
        } else {
            for (int i = 0; i < shape.capacity; ++i) data[i] = T();
        }
        ApplyShape(*this, shape);
    }

    // The element at the indices; a bad index ends the program with error 9
    // (and gives a scratch element should the ending already be under way).
    T* at(int i0, int i1 = 0, int i2 = 0, int i3 = 0) { return CheckedElement(*this, i0, i1, i2, i3); }
};
