/*
 * Storage for NumberArray. dim gets the shape from ShapeForDim for 8-byte elements, takes new
 * zeroed storage when the array empties or must grow and otherwise zeroes what it has, then
 * applies the shape. takeZeroedStorage picks the 16-element inline buffer or a calloc block.
 * Copying and redim both build through dim, and element access goes through CheckedElement.
 */
#include "core/number_array.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/error_state.h"
#include "core/number_conversion.h"

namespace {

// Blocks from this size on are cleared by replacing them (see dim).
constexpr uint64_t kFreshBlockBytes = 1 << 20;

}  // namespace

NumberArray::NumberArray(const NumberArray& other) { *this = other; }

NumberArray& NumberArray::operator=(const NumberArray& other) {
    if (&other == this) return *this;
    dim(other.dim0, other.dim1, other.dim2, other.dim3);
    // A failed DIM on either side leaves nothing to copy.
    if (data == nullptr || other.data == nullptr) return *this;
    // Unused dimensions count as 1, so sizes 3,4,0,0 give 3*4*1*1 = 12 elements, and the copy is
    // further held to both capacities.
    const int64_t wanted = int64_t{dim0} * std::max(1, dim1) * std::max(1, dim2) * std::max(1, dim3);
    const int64_t copied = std::min({wanted, int64_t{capacity}, int64_t{other.capacity}});
    std::copy(other.data, other.data + std::max<int64_t>(copied, 0), data);
    return *this;
}

NumberArray::~NumberArray() { releaseBlock(); }

void NumberArray::releaseBlock() {
    if (data != inlineBuffer) std::free(data);
    data = nullptr;
}

void NumberArray::dim(double s0, double s1, double s2, double s3) {
    const ArrayShape shape = ShapeForDim(s0, s1, s2, s3, 8);
    if (!shape.fits) {
        FailWithError(kErrorArgument);
        return;
    }
    // Shrinking keeps the larger storage and its capacity; only emptying or growing replaces it.
    if (shape.emptied || shape.capacity > capacity) {
        if (!takeZeroedStorage(shape.capacity)) return;
    } else if (data != inlineBuffer && uint64_t(capacity) * sizeof(double) >= kFreshBlockBytes) {
        // A large block is cleared by taking fresh zeroed pages in its place,
        // which cost nothing until the program uses them.
        if (!takeZeroedStorage(capacity)) return;
    } else {
        std::fill(data, data + capacity, 0.0);
    }
    ApplyShape(*this, shape);
}

bool NumberArray::takeZeroedStorage(int n) {
    // capacity is 0 while storage is replaced, so a failed calloc leaves data null with capacity
    // 0.
    releaseBlock();
    capacity = 0;
    if (n <= 16) {
        std::fill(std::begin(inlineBuffer), std::end(inlineBuffer), 0.0);
        data = inlineBuffer;
    } else {
        // Large blocks come as pages that the system zeroes when first touched.
        data = static_cast<double*>(std::calloc(size_t(n), sizeof(double)));
        if (data == nullptr) {
            FailWithError(kErrorArgument);
            return false;
        }
    }
    capacity = n;
    return true;
}

double* NumberArray::at(int i0, int i1, int i2, int i3) {
    return CheckedElement(*this, i0, i1, i2, i3);
}

void NumberArray::redim(double s0, double s1, double s2, double s3) {
    NumberArray resized;
    resized.dim(s0, s1, s2, s3);
    // A failed DIM of the new shape leaves this array as it was.
    if (resized.data == nullptr) return;

    // Kept extent of each dimension; 0 visits the single index 0, below 0
    // nothing.
    const int e0 = TruncateToInt(std::min(s0, static_cast<double>(dim0)));
    const int e1 = TruncateToInt(std::min(s1, static_cast<double>(dim1)));
    const int e2 = TruncateToInt(std::min(s2, static_cast<double>(dim2)));
    const int e3 = TruncateToInt(std::min(s3, static_cast<double>(dim3)));
    auto last = [](int extent) { return extent == 0 ? 1 : extent; };
    // Nothing is copied from an array never dimmed, or when the kept first extent is below 1. An
    // old 5x3 array resized to 4x6 gives e0=4 and e1=3, so 12 elements are copied.
    if (dimensionCount > 0 && e0 > 0) {
        for (int i0 = 0; i0 < e0; ++i0) {
            for (int i1 = 0; i1 < last(e1); ++i1) {
                for (int i2 = 0; i2 < last(e2); ++i2) {
                    for (int i3 = 0; i3 < last(e3); ++i3) {
                        *resized.at(i0, i1, i2, i3) = *at(i0, i1, i2, i3);
                    }
                }
            }
        }
    }

    // Swapping pointers would leave `data` pointing into the inline buffer of `resized`, which
    // ends with this call. So inline storage on either side is copied by assignment instead.
    if (data == inlineBuffer || resized.data == resized.inlineBuffer) {
        *this = resized;
        return;
    }
    // Both in blocks: take the new block and let the old one go with `resized`.
    std::swap(data, resized.data);
    std::swap(capacity, resized.capacity);
    // The shape is taken over field by field, since the swapped-in block now belongs to this
    // array.
    stride1 = resized.stride1;
    stride2 = resized.stride2;
    stride3 = resized.stride3;
    dim0 = resized.dim0;
    dim1 = resized.dim1;
    dim2 = resized.dim2;
    dim3 = resized.dim3;
    dimensionCount = resized.dimensionCount;
}

// Values beyond n are dropped, and elements past the given values stay 0.
void NumberArray::dimWithValues(int n, const double* values, int valueCount) {
    dim(n);
    for (int i = 0; i < std::min(n, valueCount); ++i) *at(i) = values[i];
}

double DIMSIZE(const NumberArray& array, double n) {
    switch (TruncateToInt(n)) {
        case 0: return array.dim0;
        case 1: return array.dim1;
        case 2: return array.dim2;
        case 3: return array.dim3;
        default: return 0;
    }
}
