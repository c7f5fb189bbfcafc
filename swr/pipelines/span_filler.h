#pragma once
// The perspective span filler: one scan line of a triangle, cut into
// segments of 16 pixels with perspective-correct varyings at both ends of
// each segment and affine steps inside; the rest of fewer than 16 pixels is
// one shorter segment whose steps are scaled by the reciprocal of its length.
// Depth is stepped linearly along the whole span.
#include <algorithm>
#include <cstdint>

#include "swr/fixed_point.h"
#include "swr/pipelines/pixel_rules.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace swr {

namespace span_detail {

// Division by 16 toward zero.
inline std::int32_t DivideBy16(std::int32_t d) { return d < 0 ? WrapAdd(d, 15) >> 4 : d >> 4; }

} // namespace span_detail

template <class Config>
void RasterizerSubdivAffine::fillSpanSubdiv(const TriangleEdge& left, const TriangleEdge& right, std::int32_t xmin,
                                            std::int32_t xmax)
{
    constexpr int N = Config::VaryingCount;
    constexpr int Slots = N > 0 ? N : 1;
    using span_detail::DivideBy16;
    const PixelRules<Config> rules(GlobalState());
    if (!rules.ready())
        return;
    const SpanGradients& g = *left.gradients;
    const std::int32_t end = std::min(right.x, xmax);
    std::int32_t x = left.x;
    std::int32_t invW = left.invW;
    std::int32_t z = Config::Depth ? left.z : 0;
    std::int32_t overW[Slots] = {};
    for (int k = 0; k < N; ++k)
        overW[k] = left.varyingsOverW[k];
    if (x < xmin) {
        const std::int32_t d = WrapSub(xmin, x);
        invW = WrapAdd(invW, WrapMul(d, g.dInvWdx));
        z = WrapAdd(z, WrapMul(d, g.dZdx));
        for (int k = 0; k < N; ++k)
            overW[k] = WrapAdd(overW[k], WrapMul(d, g.dVaryingOverWdx[k]));
        x = xmin;
    }
    const std::int32_t row = left.y * rules.pitch();
    std::int32_t current[Slots] = {};
    std::int32_t step[Slots] = {};

    // Perspective-correct values at both ends of a segment of n pixels whose
    // per-pixel steps come from `scale` applied to the difference.
    auto segmentEnds = [&](std::int32_t n, auto scale) {
        const std::int32_t w0 = Reciprocal16(invW);
        const std::int32_t w1 = Reciprocal16(WrapAdd(invW, WrapMul(n, g.dInvWdx)));
        for (int k = 0; k < N; ++k) {
            const std::int32_t a0 = Mul16(overW[k], w0);
            const std::int32_t a1 = Mul16(WrapAdd(overW[k], WrapMul(n, g.dVaryingOverWdx[k])), w1);
            step[k] = scale(WrapSub(a1, a0));
            current[k] = a0;
        }
    };
    auto fill = [&](std::int32_t n, std::int32_t zStep) {
        PixelValues p = PixelValues::from<Config>(z, current);
        const PixelValues d = PixelValues::from<Config>(zStep, step);
        for (std::int32_t i = 0; i < n; ++i) {
            rules.apply(row + x + i, p);
            p.template step<Config>(d);
        }
    };

    while (x <= end - 16) {
        const std::int32_t zStep = DivideBy16(WrapMul(16, g.dZdx));
        if (N > 0)
            segmentEnds(16, DivideBy16);
        fill(16, zStep);
        invW = WrapAdd(invW, WrapMul(16, g.dInvWdx));
        z = WrapAdd(z, WrapMul(16, g.dZdx));
        for (int k = 0; k < N; ++k)
            overW[k] = WrapAdd(overW[k], WrapMul(16, g.dVaryingOverWdx[k]));
        x += 16;
    }
    const std::int32_t n = end - x;
    if (n <= 0)
        return;
    const std::int32_t r = Reciprocal16(n << 16);
    const std::int32_t zStep = Mul16(WrapMul(n, g.dZdx), r);
    if (N > 0)
        segmentEnds(n, [r](std::int32_t d) { return Mul16(d, r); });
    fill(n, zStep);
}

} // namespace swr
