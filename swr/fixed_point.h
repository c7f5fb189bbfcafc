#pragma once
// Fixed-point number formats and routines of the software renderer.
//
// 16.16: value × 65536 (positions, matrices, colours, texture coordinates,
// varyings). 28.4: screen positions with 16 sub-pixel steps. 8.24: clipping
// parameters. A 16.16 product is the full 64-bit product shifted right
// arithmetically by 16, of which the low 32 bits are kept.
#include <array>
#include <cstdint>

namespace swr {

// Low 32 bits of a wider or wrapped value, without signed overflow.
inline std::int32_t Low32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint64_t>(v)); }
inline std::int32_t WrapAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Product of two 32-bit values shifted right arithmetically, low 32 bits.
inline std::int32_t MulShift(std::int32_t a, std::int32_t b, int shift)
{
    return Low32((static_cast<std::int64_t>(a) * b) >> shift);
}
inline std::int32_t Mul16(std::int32_t a, std::int32_t b) { return MulShift(a, b, 16); }

// Number of leading zero bits of a 32-bit value (32 for 0).
inline int LeadingZeros(std::uint32_t m)
{
#if defined(__GNUC__)
    return m == 0 ? 32 : __builtin_clz(m);
#else
    int n = 0;
    if (m == 0)
        return 32;
    if ((m & 0xffff0000u) == 0) { n += 16; m <<= 16; }
    if ((m & 0xff000000u) == 0) { n += 8; m <<= 8; }
    if ((m & 0xf0000000u) == 0) { n += 4; m <<= 4; }
    if ((m & 0xc0000000u) == 0) { n += 2; m <<= 2; }
    if ((m & 0x80000000u) == 0) n += 1;
    return n;
#endif
}

// Entry i = 262144 / (8 + i): reciprocals of the 3-bit mantissas.
constexpr std::array<std::uint16_t, 8> MakeReciprocalSeeds()
{
    std::array<std::uint16_t, 8> t{};
    for (int i = 0; i < 8; ++i)
        t[i] = static_cast<std::uint16_t>(262144 / (8 + i));
    return t;
}
inline constexpr std::array<std::uint16_t, 8> ReciprocalSeeds = MakeReciprocalSeeds();

// Seed of a reciprocal: 2^32 / m with the mantissa cut to three bits.
inline std::int32_t ReciprocalSeed(std::uint32_t m)
{
    const int n = LeadingZeros(m);
    const int index = (28 - n) < 0 ? 0 : static_cast<int>((m >> (28 - n)) & 7);
    const std::uint32_t seed = static_cast<std::uint32_t>(ReciprocalSeeds[index]) * 4u;
    if (n > 16)
        return static_cast<std::int32_t>(n - 16 >= 32 ? 0u : seed << (n - 16));
    return static_cast<std::int32_t>(seed >> (16 - n));
}

// 1/a in 16.16 for a in 16.16 (2^32 / a) from the seed and two Newton steps
// x' = x·(2 − m·x), the correction factor held with Fraction bits; the sign
// of a is applied at the end and 0 gives 0x7fffffff.
template <int Fraction>
inline std::int32_t NewtonReciprocal(std::int32_t a)
{
    if (a == 0)
        return 0x7fffffff;
    const std::uint32_t mu = a < 0 ? 0u - static_cast<std::uint32_t>(a) : static_cast<std::uint32_t>(a);
    const std::int64_t m = mu;
    std::int32_t x = ReciprocalSeed(mu);
    for (int step = 0; step < 2; ++step) {
        const std::int32_t correction = WrapSub(2 << Fraction, Low32((m * x) >> (32 - Fraction)));
        x = Low32((static_cast<std::int64_t>(x) * correction) >> Fraction);
    }
    return a < 0 ? WrapSub(0, x) : x;
}

inline std::int32_t Reciprocal16(std::int32_t a) { return NewtonReciprocal<16>(a); }

// The same reciprocal with the Newton correction held in 8.24.
inline std::int32_t Reciprocal24(std::int32_t a) { return NewtonReciprocal<24>(a); }


// q = floor(n / d), r = n - q·d with 0 <= r < d, for d > 0 (by shift and
// subtract on the magnitude). A denominator of 0 or below gives 0 and 0.
void FloorDivMod(std::int32_t n, std::int32_t d, std::int32_t* quotient, std::int32_t* remainder);

} // namespace swr

// The fixed-point routines of the matrix builders (angles in 16.16 radians).
inline constexpr std::int32_t FixTwoPi = 411774;   // 2π in 16.16
inline constexpr std::int32_t FixInvTwoPi = 10430; // 1 / (2π) in 16.16
inline constexpr std::int32_t FixDegreesToRadians = 1143; // π / 180, truncated

// Entry i = 131072 / sqrt(8 + i), truncated: floor of the integer square root
// of 2^34 / (8 + i).
constexpr std::array<std::uint16_t, 8> MakeFixRsqrtSeeds()
{
    std::array<std::uint16_t, 8> t{};
    for (int i = 0; i < 8; ++i) {
        const std::uint64_t v = (std::uint64_t{1} << 34) / static_cast<std::uint64_t>(8 + i);
        std::uint64_t r = 0;
        while ((r + 1) * (r + 1) <= v)
            ++r;
        t[i] = static_cast<std::uint16_t>(r);
    }
    return t;
}
inline constexpr std::array<std::uint16_t, 8> FixRsqrtSeeds = MakeFixRsqrtSeeds();

// Quarter sine wave: entry i = floor(65535 · sin(i·π / 2046)) for i < 1023,
// entry 1023 = 65534. Built on first use.
const std::array<std::uint16_t, 1024>& FixSineTable();

std::int32_t FixSin(std::int32_t angle);
std::int32_t FixCos(std::int32_t angle);
std::int32_t FixRsqrt(std::int32_t a);
std::int32_t FixSqrt(std::int32_t a);
std::int32_t FixReciprocal(std::int32_t a);
