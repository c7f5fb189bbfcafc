/*
 * Builds 16.16 fixed-point 4×4 matrices: the identity, products, orthographic, frustum and
 * perspective projections, and look-at view matrices. Each projection builder starts from the
 * identity and returns it unchanged when its planes or angle would make a divisor zero. Otherwise
 * it fills the projection terms by 64-bit division, passing each quotient through Low32.
 * LookAtMatrix builds a rotation from the normalised forward, side and up vectors and, through
 * MultiplyMatrices, combines it with a translation by the negated eye.
 */
#include "swr/matrices.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#include "swr/fixed_point.h"

namespace swr {

void IdentityMatrix(std::int32_t out[16])
{
    std::memset(out, 0, 16 * sizeof(std::int32_t));
    // 0x10000 is 1.0 in 16.16.
    out[0] = out[5] = out[10] = out[15] = 0x10000;
}

void MultiplyMatrices(const std::int32_t a[16], const std::int32_t b[16], std::int32_t out[16])
{
    // The products go to a local first, so out may be the same array as a or b.
    std::int32_t result[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Summed unsigned so that large products wrap instead of overflowing; the shift turns
            // the 32.32 sum back into 16.16, e.g. 1.0 × 1.0 = 2^32, shifted down to 0x10000.
            std::uint64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<std::uint64_t>(static_cast<std::int64_t>(a[4 * i + k]) * b[4 * k + j]);
            result[4 * i + j] = Low32(static_cast<std::int64_t>(sum) >> 16);
        }
    }
    std::memcpy(out, result, sizeof(result));
}

namespace {

// 64-bit product that wraps instead of overflowing.
std::int64_t Product(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

std::int32_t Divide(std::int64_t numerator, std::int64_t denominator)
{
    return Low32(numerator / denominator);
}

} // namespace

void OrthoMatrix(std::int32_t out[16], std::int32_t left, std::int32_t right, std::int32_t bottom, std::int32_t top,
                 std::int32_t nearPlane, std::int32_t farPlane)
{
    const std::int64_t l = left, r = right, b = bottom, t = top, n = nearPlane, f = farPlane;
    IdentityMatrix(out);
    if (r == l || t == b || f == n)
        return;
    // 2.0 in 16.16 scaled by 65536, so dividing by a 16.16 width leaves 16.16: for r − l = 2.0
    // (2^17), 2^33 / 2^17 = 0x10000, a scale of 1.0.
    const std::int64_t two33 = std::int64_t{1} << 33;
    out[0] = Divide(two33, r - l);
    out[3] = Divide(-(r + l) * 65536, r - l);
    out[5] = Divide(two33, t - b);
    out[7] = Divide(-(t + b) * 65536, t - b);
    out[10] = Divide(-two33, f - n);
    out[11] = Divide(-(f + n) * 65536, f - n);
}

void FrustumMatrix(std::int32_t out[16], std::int32_t left, std::int32_t right, std::int32_t bottom,
                   std::int32_t top, std::int32_t nearPlane, std::int32_t farPlane)
{
    const std::int64_t l = left, r = right, b = bottom, t = top, n = nearPlane, f = farPlane;
    IdentityMatrix(out);
    if (r == l || t == b || f == n)
        return;
    // Row 3 becomes (0, 0, −1, 0), so the clip w is −z.
    out[15] = 0;
    out[0] = Divide(2 * n * 65536, r - l);
    out[2] = Divide((r + l) * 65536, r - l);
    out[5] = Divide(2 * n * 65536, t - b);
    out[6] = Divide((t + b) * 65536, t - b);
    out[10] = Divide(-(f + n) * 65536, f - n);
    // 2f·n of two 16.16 values is 32.32; the shift returns it to 16.16 before the usual ×65536
    // over f − n.
    out[11] = Divide(-(Product(2 * f, n) >> 16) * 65536, f - n);
    out[14] = -0x10000;
}

void PerspectiveMatrix(std::int32_t out[16], std::int32_t fovy, std::int32_t aspect, std::int32_t nearPlane,
                       std::int32_t farPlane)
{
    const std::int64_t n = nearPlane, f = farPlane;
    // Halves fovy and keeps 16.16, e.g. 90° (0x5A0000) becomes 45° (0x2D0000).
    const std::int64_t half = (static_cast<std::int64_t>(fovy) * 65536) / 131072;
    const std::int32_t angle = Low32((half * FixDegreesToRadians) >> 16);
    const std::int32_t s = FixSin(angle);
    IdentityMatrix(out);
    if (f == n || s == 0 || aspect == 0)
        return;
    const std::int32_t c = FixCos(angle);
    // The cotangent of the half angle in 16.16: cos × 65536 / sin.
    const std::int32_t cot = Divide(static_cast<std::int64_t>(c) * 65536, s);
    // The x scale is the cotangent over the aspect, so a wider aspect narrows x.
    out[0] = Divide(static_cast<std::int64_t>(cot) * 65536, aspect);
    out[5] = cot;
    out[10] = Divide(-(f + n) * 65536, f - n);
    out[11] = Divide((Product(-2 * n, f) >> 16) * 65536, f - n);
    out[14] = -0x10000;
    out[15] = 0;
}

namespace {

// Summed unsigned: three squares of up to 2^62 each overflow a signed sum.
std::int64_t SquaredLength(const std::int32_t v[3])
{
    std::uint64_t squared = 0;
    for (int k = 0; k < 3; ++k)
        squared += static_cast<std::uint64_t>(static_cast<std::int64_t>(v[k]) * v[k]);
    // The squares are 32.32; the shift leaves the squared length in 16.16.
    return static_cast<std::int64_t>(squared >> 16);
}

// Scales v to unit length with the reciprocal square root of its squared
// length, the squares summed in 64 bits. A vector too long for that length
// to fit 32 bits (181 units or more) is first shifted down to about one unit,
// which keeps its direction.
void Normalise(std::int32_t v[3])
{
    if (SquaredLength(v) > 0x7fffffff) {
        std::int32_t largest = 0;
        for (int k = 0; k < 3; ++k)
            largest = std::max(largest, v[k] < 0 ? -(v[k] + 1) : v[k]);
        int shift = 0;
        // Shifts until the largest component is under 2.0, so three squares stay under 12.0 and
        // fit 32 bits.
        while ((largest >> shift) >= 0x20000)
            ++shift;
        for (int k = 0; k < 3; ++k)
            v[k] >>= shift;
    }
    const std::int32_t k = FixRsqrt(static_cast<std::int32_t>(SquaredLength(v)));
    for (int i = 0; i < 3; ++i)
        v[i] = Mul16(v[i], k);
}

void Cross(const std::int32_t a[3], const std::int32_t b[3], std::int32_t out[3])
{
    auto term = [](std::int32_t p, std::int32_t q, std::int32_t r, std::int32_t s) {
        const std::uint64_t pq = static_cast<std::uint64_t>(static_cast<std::int64_t>(p) * q);
        const std::uint64_t rs = static_cast<std::uint64_t>(static_cast<std::int64_t>(r) * s);
        // The difference is taken unsigned so that it wraps rather than overflowing.
        return Low32(static_cast<std::int64_t>(pq - rs) >> 16);
    };
    out[0] = term(a[1], b[2], a[2], b[1]);
    out[1] = term(a[2], b[0], a[0], b[2]);
    out[2] = term(a[0], b[1], a[1], b[0]);
}

} // namespace

void LookAtMatrix(std::int32_t out[16], const std::int32_t eye[3], const std::int32_t centre[3],
                  const std::int32_t up[3])
{
    std::int32_t f[3];
    for (int k = 0; k < 3; ++k)
        f[k] = WrapSub(centre[k], eye[k]);
    Normalise(f);
    std::int32_t s[3];
    Cross(f, up, s);
    Normalise(s);
    std::int32_t u[3];
    // s is unit length and perpendicular to f, so u needs no normalising.
    Cross(s, f, u);

    // The rows are side, up and negated forward, so the camera looks down −z.
    std::int32_t rotation[16] = {s[0], s[1], s[2], 0,     u[0], u[1], u[2], 0,
                                 -f[0], -f[1], -f[2], 0, 0,    0,    0,    0x10000};
    std::int32_t translation[16];
    IdentityMatrix(translation);
    translation[3] = WrapSub(0, eye[0]);
    translation[7] = WrapSub(0, eye[1]);
    translation[11] = WrapSub(0, eye[2]);
    // With column vectors, rotation × translation moves the eye to the origin before rotating.
    MultiplyMatrices(rotation, translation, out);
}

} // namespace swr
