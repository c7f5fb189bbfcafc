// The BASIC number array: up to four dimensions of doubles, sized by DIM,
// resized by REDIM, every element access tested against the sizes. Small
// arrays (a capacity up to 16) live in the object's own inline buffer.
#pragma once

#include "core/array_shape.h"

class NumberArray {
public:
    double* data = nullptr;  // inlineBuffer, an owned block, or null before the first DIM
    double inlineBuffer[16] = {};
    int stride1 = 0;
    int stride2 = 0;
    int stride3 = 0;
    int dim0 = 0;
    int dim1 = 0;
    int dim2 = 0;
    int dim3 = 0;
    int dimensionCount = 0;
    int capacity = 0;

    NumberArray() = default;
    // A copy has its own storage: `data` never points into another array.
    NumberArray(const NumberArray& other);
    // DIM with the other's sizes, then copies its elements.
    NumberArray& operator=(const NumberArray& other);
    ~NumberArray();

    // DIM: every element becomes 0. Sizes are element counts (0 for an unused
    // dimension); a first size below 1 empties the array.
    void dim(double s0, double s1 = 0, double s2 = 0, double s3 = 0);
    // REDIM: new sizes, keeping the elements whose indices exist in both shapes.
    void redim(double s0, double s1 = 0, double s2 = 0, double s3 = 0);
    // The element at the indices; a bad index ends the program with error 9
    // (and gives a scratch element should the ending already be under way).
    double* at(int i0, int i1 = 0, int i2 = 0, int i3 = 0);
    // DIM with n elements holding the given values in order.
    template <class... Values>
    void dimFromList(int n, Values... values) {
        const double list[] = {static_cast<double>(values)..., 0.0};
        dimWithValues(n, list, static_cast<int>(sizeof...(values)));
    }

private:
    void dimWithValues(int n, const double* values, int valueCount);
    // Replaces the storage by n zeroed elements; false (after error 7) when
    // they cannot be had, leaving the array without storage.
    bool takeZeroedStorage(int n);
    void releaseBlock();
};

// The size of dimension n (0 to 3) of the array; 0 for any other n.
double DIMSIZE(const NumberArray& array, double n);
