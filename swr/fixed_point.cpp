/*
 * Implements the renderer's fixed-point helpers: a shift-and-subtract floored division, and a
 * quarter-wave sine table built on first use. Sine and cosine fold a 16.16 radian angle into a
 * 16-bit phase. Reciprocal square root, reciprocal and square root start from table seeds and
 * refine with Newton steps, and FixSqrt calls FixReciprocal on each iteration.
 */
#include "swr/fixed_point.h"

#include <cmath>

namespace swr {

void FloorDivMod(std::int32_t n, std::int32_t d, std::int32_t* quotient, std::int32_t* remainder)
{
    if (d <= 0) {
        *quotient = 0;
        *remainder = 0;
        return;
    }
    // Negating in unsigned arithmetic lets n = INT32_MIN give its magnitude without overflow.
    const std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
    std::uint32_t divisor = static_cast<std::uint32_t>(d);
    std::uint32_t bit = 1;
    // The divisor is doubled until it reaches the magnitude or its top bit, so that bit marks the
    // highest quotient bit to try.
    while (divisor < magnitude && (divisor & 0x80000000u) == 0) {
        divisor <<= 1;
        bit <<= 1;
    }
    std::uint32_t q = 0;
    std::uint32_t r = magnitude;
    while (bit != 0) {
        if (r >= divisor) {
            r -= divisor;
            q |= bit;
        }
        divisor >>= 1;
        bit >>= 1;
    }
    // For negative n with a remainder, the floor takes one more away: n = -7 and d = 2 give q 3
    // and r 1, so the quotient is -4 and the remainder is 1.
    if (n >= 0) {
        *quotient = static_cast<std::int32_t>(q);
        *remainder = static_cast<std::int32_t>(r);
    } else if (r == 0) {
        *quotient = static_cast<std::int32_t>(0u - q);
        *remainder = 0;
    } else {
        *quotient = static_cast<std::int32_t>(0u - q - 1u);
        *remainder = static_cast<std::int32_t>(static_cast<std::uint32_t>(d) - r);
    }
}

} // namespace swr

using swr::Low32;
using swr::WrapAdd;
using swr::WrapSub;

const std::array<std::uint16_t, 1024>& FixSineTable()
{
    static const std::array<std::uint16_t, 1024> table = [] {
        std::array<std::uint16_t, 1024> t{};
        const double pi = std::acos(-1.0);
        for (int i = 0; i < 1023; ++i)
            t[i] = static_cast<std::uint16_t>(std::floor(65535.0 * std::sin(i * pi / 2046.0)));
        t[1023] = 65534;
        return t;
    }();
    return table;
}

namespace {

// Phase in 4096 steps to the turn, then the quarter-wave table.
std::int32_t SineOfPhase(std::int32_t phase)
{
    // Of the phase, bits 4-13 pick the table entry, bit 14 mirrors the index for the second
    // quarter, and bit 15 negates the second half-turn; higher bits are ignored.
    const std::int32_t p = phase >> 4;
    int index = p & 0x3ff;
    if (p & 0x400)
        index = 1023 - index;
    const std::int32_t value = FixSineTable()[index];
    return (p & 0x800) ? -value : value;
}

std::int32_t Phase(std::int32_t angle)
{
    // Negative angles are brought into 0..2π first; positive ones are used whole.
    if (angle < 0) {
        angle %= FixTwoPi;
        if (angle < 0)
            angle += FixTwoPi;
    }
    return Low32((static_cast<std::int64_t>(angle) * FixInvTwoPi) >> 16);
}

} // namespace

std::int32_t FixSin(std::int32_t angle) { return SineOfPhase(Phase(angle)); }

// Cosine is the sine a quarter turn (0x4000 of phase) further on.
std::int32_t FixCos(std::int32_t angle) { return SineOfPhase(WrapAdd(Phase(angle), 0x4000)); }

std::int32_t FixRsqrt(std::int32_t a)
{
    if (a == 0)
        return 0x7fffffff;
    if (a == 0x10000)
        return 0x10000;
    const std::uint32_t m = static_cast<std::uint32_t>(a);
    const int n = swr::LeadingZeros(m);
    // The three bits below the leading one choose the seed. The exponent e relative to 1.0 is
    // halved, and an odd e also multiplies by 46340/65536, about 1/√2.
    const int index = (28 - n) < 0 ? 0 : static_cast<int>((m >> (28 - n)) & 7);
    const std::uint32_t t = static_cast<std::uint32_t>(FixRsqrtSeeds[index]) * 2u;
    const int e = n - 16;
    std::int32_t x;
    if (e > 0) {
        const int s = (e & 1) + (e >> 1);
        x = static_cast<std::int32_t>(s >= 32 ? 0u : t << s);
    } else {
        x = static_cast<std::int32_t>(t >> ((-e) >> 1));
    }
    if (e & 1)
        x = Low32((static_cast<std::int64_t>(x) * 46340) >> 16);
    // Newton steps x' = x·(3 − x²·a)/2, with x >> 1 supplying the halving.
    for (int step = 0; step < 3; ++step) {
        const std::int32_t xa = Low32((static_cast<std::int64_t>(x) * a) >> 16);
        const std::int32_t xxa = Low32((static_cast<std::int64_t>(x) * xa) >> 16);
        x = Low32((static_cast<std::int64_t>(x >> 1) * WrapSub(0x30000, xxa)) >> 16);
    }
    return x;
}

std::int32_t FixReciprocal(std::int32_t a)
{
    const std::uint32_t mu = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
    // A zero input gives 0 here, not Reciprocal16's 0x7fffffff.
    if (mu == 0)
        return 0;
    const std::int32_t x = swr::Reciprocal16(a);
    return x;
}

std::int32_t FixSqrt(std::int32_t a)
{
    // Starts at (a + 1.0)/2 and averages x with a/x six times. When |x| is 256.0 or more, a >> 8
    // is divided by x >> 8, which gives the same quotient with fewer bits.
    std::int32_t x = WrapAdd(a, 0x10000) >> 1;
    for (int i = 0; i < 6; ++i) {
        std::int32_t q;
        if (x >= -0x1000000 && x < 0x1000000)
            q = Low32((static_cast<std::int64_t>(a) * FixReciprocal(x)) >> 16);
        else
            q = Low32((static_cast<std::int64_t>(a >> 8) * FixReciprocal(x >> 8)) >> 16);
        x = WrapAdd(x, q) >> 1;
    }
    return x;
}
