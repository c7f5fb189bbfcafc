#include "core/array_shape.h"

#include <limits>

#include "core/number_conversion.h"

ArrayShape ShapeForDim(double s0, double s1, double s2, double s3, int capacityStep) {
    ArrayShape shape;
    shape.emptied = !(s0 >= 1);
    if (shape.emptied) s0 = 0;

    // Later sizes below 1 count as 1 for the storage.
    auto storageSize = [](double s) { return s >= 1 ? s : 1.0; };
    const double count = s0 * storageSize(s1) * storageSize(s2) * storageSize(s3);
    if (!(count <= static_cast<double>(std::numeric_limits<int>::max() - capacityStep))) {
        shape.fits = false;
        return shape;
    }
    shape.count = static_cast<int>(count);
    shape.capacity = shape.count / capacityStep * capacityStep + capacityStep;

    const double sizes[4] = {s0, s1, s2, s3};
    for (int k = 3; k >= 0; --k) {
        if (sizes[k] != 0) {
            shape.dimensionCount = k + 1;
            break;
        }
    }
    for (int k = 0; k < 4; ++k) shape.dims[k] = TruncateToInt(sizes[k]);
    // Strides of inaccessible shapes (a negative size) may wrap; they are
    // never used, since no index passes the test of a negative size.
    const auto stride1 = static_cast<uint64_t>(shape.dims[0]);
    const uint64_t stride2 = stride1 * static_cast<uint64_t>(shape.dims[1]);
    const uint64_t stride3 = stride2 * static_cast<uint64_t>(shape.dims[2]);
    shape.strides[0] = static_cast<int>(stride1);
    shape.strides[1] = static_cast<int>(stride2);
    shape.strides[2] = static_cast<int>(stride3);
    return shape;
}
