#pragma once
// Where a triangle edge meets the rows it covers, by exact integer stepping:
// on the first row it starts at the pixel column x with the error term
// xError (out of xDenom), and each row down it moves xStep columns with
// xRemStep more error. Only one division: a division by 16·dy splits into
// the division of dx by dy and a remainder taken apart by comparisons.
#include <cstdint>

namespace swr {

struct EdgeStart {
    std::int32_t x, xError, xStep, xRemStep, xDenom;
};

// The edge from (xa, ya) to (xb, yb) in 28.4, ya < yb, every coordinate
// within ±2^25, its first row `first` = ceil(ya / 16). The results are
// x = floor((xa·dy + dx·toRow + 16·dy − 1) / (16·dy)) and
// xStep = floor(16·dx / (16·dy)) with their remainders, where dx = xb − xa,
// dy = yb − ya and toRow = 16·first − ya (0 to 15).
inline EdgeStart StartEdge(std::int32_t xa, std::int32_t ya, std::int32_t xb, std::int32_t yb, std::int32_t first)
{
    const std::int32_t dx = xb - xa;
    const std::int32_t dy = yb - ya;
    const std::int32_t toRow = 16 * first - ya;
    // dx = q·dy + r, 0 <= r < dy.
    std::int32_t q = dx / dy;
    std::int32_t r = dx % dy;
    if (r < 0) {
        --q;
        r += dy;
    }
    // The numerator is dy·a + (r·toRow − 1) with a = xa + q·toRow + 16, and
    // dy·a = 16·dy·(a >> 4) + dy·(a & 15): what is left over, m, lies
    // between −1 and 30·dy, so the quotient's last step is −1, 0 or 1.
    const std::int32_t a = xa + q * toRow + 16;
    const std::int32_t denom = 16 * dy;
    const std::int32_t m = dy * (a & 15) + r * toRow - 1;
    const std::int32_t carry = m < 0 ? -1 : (m >= denom ? 1 : 0);
    return {(a >> 4) + carry, m - carry * denom, q, 16 * r, denom};
}

} // namespace swr
