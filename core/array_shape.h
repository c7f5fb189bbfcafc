// What the BASIC arrays (NumberArray, TypedArray) share: the shape a DIM
// asks for and the index test of every element access.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/error_state.h"

// The layout that DIM(s0, s1, s2, s3) asks for.
struct ArrayShape {
    bool emptied = false;  // the first size was below 1: the storage is replaced
    bool fits = true;      // false when the element count cannot be held
    int count = 0;         // elements asked for
    int capacity = 0;      // count rounded up past the next multiple of the array's step
    int dims[4] = {0, 0, 0, 0};
    int strides[3] = {0, 0, 0};
    int dimensionCount = 0;
};

// `capacityStep` is 8 for numbers and 64 for typed arrays.
ArrayShape ShapeForDim(double s0, double s1, double s2, double s3, int capacityStep);

// The element offset of the indices, or -1 when one is out of range: negative,
// at or above its size, or other than 0 in a dimension of size 0. Also -1
// when the array has no storage.
template <class Array>
int64_t ElementOffset(const Array& array, int i0, int i1, int i2, int i3) {
    if (array.data == nullptr || i0 < 0 || i1 < 0 || i2 < 0 || i3 < 0) return -1;
    if (i0 >= array.dim0) return -1;
    const int sizes[3] = {array.dim1, array.dim2, array.dim3};
    const int indices[3] = {i1, i2, i3};
    for (int k = 0; k < 3; ++k) {
        const bool unused = sizes[k] == 0;
        if (unused ? indices[k] != 0 : indices[k] >= sizes[k]) return -1;
    }
    return int64_t{i0} + int64_t{i1} * array.stride1 + int64_t{i2} * array.stride2 +
           int64_t{i3} * array.stride3;
}

// Applies a shape's sizes, strides and dimension count to an array.
template <class Array>
void ApplyShape(Array& array, const ArrayShape& shape) {
    array.dim0 = shape.dims[0];
    array.dim1 = shape.dims[1];
    array.dim2 = shape.dims[2];
    array.dim3 = shape.dims[3];
    array.stride1 = shape.strides[0];
    array.stride2 = shape.strides[1];
    array.stride3 = shape.strides[2];
    array.dimensionCount = shape.dimensionCount;
}

// The element at the indices; a bad index ends the program with error 9. Should
// the ending already be under way, EndProgram returns and the caller gets a
// scratch element (reset to its initial value) instead of a stray address.
template <class Array>
auto CheckedElement(Array& array, int i0, int i1, int i2, int i3) -> decltype(array.data) {
    using Element = std::remove_pointer_t<decltype(array.data)>;
    const int64_t offset = ElementOffset(array, i0, i1, i2, i3);
    if (offset >= 0) return array.data + offset;
    FailWithError(kErrorArrayIndex);
    static Element scratch;
    scratch = Element();
    return &scratch;
}
