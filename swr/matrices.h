#pragma once
// 4×4 matrices in 16.16, row-major (element (i, j) at 4i + j), acting on
// column vectors.
#include <cmath>
#include <cstdint>

namespace swr {

// A float taken into 16.16: × 65536 in single precision, truncated toward
// zero, saturated at the 32-bit limits (NaN gives 0). Inline: every streamed
// vertex passes eleven values through it.
inline std::int32_t ToFixed(float value)
{
    const float scaled = value * 65536.0f;
    if (std::fabs(scaled) < 2147483648.0f)
        return static_cast<std::int32_t>(scaled);
    if (scaled != scaled)
        return 0;
    if (scaled >= 2147483648.0f)
        return 0x7fffffff;
    if (scaled <= -2147483648.0f)
        return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(scaled);
}

void IdentityMatrix(std::int32_t out[16]);
// out = a × b, each element's four products summed in 64 bits before the shift.
void MultiplyMatrices(const std::int32_t a[16], const std::int32_t b[16], std::int32_t out[16]);

// Arguments in 16.16. Sums and differences are taken in 64 bits; equal
// planes give the identity.
void OrthoMatrix(std::int32_t out[16], std::int32_t left, std::int32_t right, std::int32_t bottom, std::int32_t top,
                 std::int32_t nearPlane, std::int32_t farPlane);
void FrustumMatrix(std::int32_t out[16], std::int32_t left, std::int32_t right, std::int32_t bottom,
                   std::int32_t top, std::int32_t nearPlane, std::int32_t farPlane);
// fovy in 16.16 degrees; the identity when near = far, the sine of half the
// angle is 0 or the aspect is 0.
void PerspectiveMatrix(std::int32_t out[16], std::int32_t fovy, std::int32_t aspect, std::int32_t nearPlane,
                       std::int32_t farPlane);
// The view matrix of a camera at eye looking at centre (all 16.16).
void LookAtMatrix(std::int32_t out[16], const std::int32_t eye[3], const std::int32_t centre[3],
                  const std::int32_t up[3]);

} // namespace swr
