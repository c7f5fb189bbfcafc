// The triangle form of the pixel pipelines: exact integer edge stepping with
// the top-left fill rule (pixel (x, y) sampled at (16x, 16y) in 28.4), each
// row filled inline with affine values or, while the rasterizer subdivides,
// by the perspective span filler of the same configuration.

// The long textured rows run as loops over lanes that the compiler turns into
// vector code where the processor has a vector unit; its cheapest cost model
// refuses loops of unknown length, so this file asks for the full one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("vect-cost-model=dynamic")
#endif
#include <algorithm>
#include <cstdint>

#include "swr/fixed_point.h"
#include "swr/pipelines/edge_start.h"
#include "swr/pipelines/pixel_rules.h"
#include "swr/pipelines/routine_tables.h"
#include "swr/pipelines/span_filler.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace swr {

namespace {

// Vertices farther out than this (in 28.4, about two million pixels) are
// refused: the projection never produces them, and below it every edge
// quantity of the set-up fits its 32-bit field.
constexpr std::int32_t CoordinateLimit = 1 << 25;

// K interpolated quantities: their changes per pixel right and per row down.
template <int K>
struct Gradients {
    std::int32_t ddx[K > 0 ? K : 1];
    std::int32_t ddy[K > 0 ? K : 1];
};

template <int K>
struct Edge {
    std::int32_t x = 0, xStep = 0, xRemStep = 0, xDenom = 1, xError = 0, y = 0, count = 0;
    std::int32_t values[K > 0 ? K : 1] = {};
    std::int32_t steps[K > 0 ? K : 1] = {};

    // Sets the edge up from (xa, ya) with values qa to (xb, yb); the values
    // are set up only `withValues` (a right edge needs none).
    void setUp(std::int32_t xa, std::int32_t ya, const std::int32_t* qa, std::int32_t xb, std::int32_t yb,
               const Gradients<K>& g, bool withValues)
    {
        const std::int32_t first = (ya + 15) >> 4;
        y = first;
        count = ((yb + 15) >> 4) - first;
        if (count == 0)
            return;
        const EdgeStart start = StartEdge(xa, ya, xb, yb, first);
        x = start.x;
        xError = start.xError;
        xStep = start.xStep;
        xRemStep = start.xRemStep;
        xDenom = start.xDenom;
        if (!withValues)
            return;
        const std::int64_t toRow = 16 * static_cast<std::int64_t>(first) - ya;
        const std::int64_t toColumn = 16 * static_cast<std::int64_t>(x) - xa;
        for (int k = 0; k < K; ++k) {
            const std::int64_t across = (static_cast<std::int64_t>(g.ddx[k]) * toColumn) >> 4;
            const std::int64_t down = (static_cast<std::int64_t>(g.ddy[k]) * toRow) >> 4;
            values[k] = WrapAdd(WrapAdd(qa[k], Low32(across)), Low32(down));
            steps[k] = WrapAdd(g.ddy[k], WrapMul(xStep, g.ddx[k]));
        }
    }

    // One row down; the values are kept only when `withValues`.
    template <bool withValues>
    void advance(const Gradients<K>& g)
    {
        x += xStep;
        xError += xRemStep;
        if (withValues)
            for (int k = 0; k < K; ++k)
                values[k] = WrapAdd(values[k], steps[k]);
        if (xError >= xDenom) {
            x += 1;
            xError -= xDenom;
            if (withValues)
                for (int k = 0; k < K; ++k)
                    values[k] = WrapAdd(values[k], g.ddx[k]);
        }
        ++y;
        --count;
    }
};

// The values a vertex brings: on the affine path z then the varyings; on the
// perspective path 1/w (when there are varyings), z, then the varyings × 1/w.
template <class Config, bool Perspective>
struct Quantities {
    static constexpr int N = Config::VaryingCount;
    static constexpr int Count = Perspective ? (N > 0 ? 1 : 0) + (Config::Depth ? 1 : 0) + N
                                             : (Config::Depth ? 1 : 0) + N;

    static void of(const ClipVertex& v, std::int32_t* q)
    {
        int i = 0;
        std::int32_t invW = 0;
        if (Perspective && N > 0) {
            invW = Reciprocal16(v.w);
            q[i++] = invW;
        }
        if (Config::Depth)
            q[i++] = v.z;
        for (int k = 0; k < N; ++k)
            q[i++] = Perspective ? Mul16(v.varyings[k], invW) : v.varyings[k];
    }
};

struct Sorted {
    const ClipVertex* top;
    const ClipVertex* middle;
    const ClipVertex* bottom;
    bool middleLeft;
};

Sorted SortVertices(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2)
{
    if (p0.y < p1.y) {
        if (p0.y < p2.y)
            return p1.y < p2.y ? Sorted{&p0, &p1, &p2, true} : Sorted{&p0, &p2, &p1, false};
        return Sorted{&p2, &p0, &p1, true};
    }
    if (p1.y < p2.y)
        return p0.y < p2.y ? Sorted{&p1, &p0, &p2, false} : Sorted{&p1, &p2, &p0, true};
    return Sorted{&p2, &p1, &p0, false};
}

} // namespace

// The walk of one triangle on one path.
template <class Config, bool Perspective>
class TriangleWalk {
public:
    using Q = Quantities<Config, Perspective>;
    static constexpr int K = Q::Count;
    static constexpr int N = Config::VaryingCount;
    static constexpr int Slots = K > 0 ? K : 1;

    static void run(RasterizerSubdivAffine& r, const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2,
                    std::int64_t area)
    {
        const PixelRules<Config> rules(GlobalState());
        if (!rules.ready())
            return;
        Gradients<K> g{};
        std::int32_t q0[Slots] = {}, q1[Slots] = {}, q2[Slots] = {};
        if (K > 0) {
            // The area reciprocal 2^32 / a; an area beyond 32 bits is scaled
            // down with the gradient numerators.
            int scale = 0;
            std::int64_t scaled = area;
            while (scaled > 0x7fffffff) {
                scaled >>= 1;
                ++scale;
            }
            const std::int64_t negR = -static_cast<std::int64_t>(Reciprocal24(static_cast<std::int32_t>(scaled)));
            Q::of(p0, q0);
            Q::of(p1, q1);
            Q::of(p2, q2);
            const std::int64_t y01 = static_cast<std::int64_t>(p0.y) - p1.y;
            const std::int64_t y20 = static_cast<std::int64_t>(p2.y) - p0.y;
            const std::int64_t x20 = static_cast<std::int64_t>(p2.x) - p0.x;
            const std::int64_t x01 = static_cast<std::int64_t>(p0.x) - p1.x;
            for (int k = 0; k < K; ++k) {
                const std::int64_t d20 = WrapSub(q2[k], q0[k]);
                const std::int64_t d01 = WrapSub(q0[k], q1[k]);
                const std::int64_t nx = (y01 * d20 - y20 * d01) >> scale;
                const std::int64_t ny = (x20 * d01 - x01 * d20) >> scale;
                g.ddx[k] = Low32(Product(nx, negR) >> 28);
                g.ddy[k] = Low32(Product(ny, negR) >> 28);
            }
        }

        const Sorted s = SortVertices(p0, p1, p2);
        auto valuesOf = [&](const ClipVertex* v) -> const std::int32_t* {
            return v == &p0 ? q0 : v == &p1 ? q1 : q2;
        };
        const std::int32_t* qTop = valuesOf(s.top);
        const std::int32_t* qMiddle = valuesOf(s.middle);
        // Only the left edges carry values: the long edge when the middle
        // vertex is on the right, else the two short ones.
        Edge<K> longEdge, upper, lower;
        longEdge.setUp(s.top->x, s.top->y, qTop, s.bottom->x, s.bottom->y, g, !s.middleLeft);
        upper.setUp(s.top->x, s.top->y, qTop, s.middle->x, s.middle->y, g, s.middleLeft);
        lower.setUp(s.middle->x, s.middle->y, qMiddle, s.bottom->x, s.bottom->y, g, s.middleLeft);

        SpanGradients spanGradients{};
        if (Perspective)
            spanGradients = toSpanGradients(g);
        // A textured triangle of one colour, large enough to repay it, takes
        // its combine from a table of that colour.
        std::uint32_t flatParts[PixelRules<Config>::FlatColourEntries];
        const std::uint32_t* flat = nullptr;
        if (FlatColourTable && area >= FlatColourMinimumArea && sameColour(p0, p1) && sameColour(p0, p2)) {
            const std::int32_t* c = p0.varyings + Config::ColorSlot;
            PixelRules<Config>::tableFlatColour(c[0], c[1], c[2], flatParts);
            flat = flatParts;
        }
        if (s.middleLeft) {
            if (!rows(r, rules, upper, longEdge, upper.count, g, spanGradients, flat))
                rows(r, rules, lower, longEdge, lower.count, g, spanGradients, flat);
        } else {
            if (!rows(r, rules, longEdge, upper, upper.count, g, spanGradients, flat))
                rows(r, rules, longEdge, lower, lower.count, g, spanGradients, flat);
        }
    }

private:
    // The flat-colour table serves the affine textured, coloured, unlit
    // pipelines, from a doubled area of 64 square pixels on.
    static constexpr bool FlatColourTable = !Perspective && Config::Texture && Config::Color && !Config::Light;
    static constexpr std::int64_t FlatColourMinimumArea = 64 * 256;
    // The affine textured, coloured, unlit pipelines draw rows from this
    // length on in chunks (PixelRules::applyLongRow): shorter rows go faster
    // in one loop.
    static constexpr bool LongRows = !Perspective && Config::Texture && Config::Color && !Config::Light;
    static constexpr std::int32_t LongRow = 24;

    static bool sameColour(const ClipVertex& a, const ClipVertex& b)
    {
        const std::int32_t* ca = a.varyings + Config::ColorSlot;
        const std::int32_t* cb = b.varyings + Config::ColorSlot;
        return ca[0] == cb[0] && ca[1] == cb[1] && ca[2] == cb[2];
    }

    static std::int64_t Product(std::int64_t a, std::int64_t b)
    {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
    }

    static SpanGradients toSpanGradients(const Gradients<K>& g)
    {
        SpanGradients sg{};
        int i = 0;
        if (N > 0) {
            sg.dInvWdx = g.ddx[i];
            sg.dInvWdy = g.ddy[i++];
        }
        if (Config::Depth) {
            sg.dZdx = g.ddx[i];
            sg.dZdy = g.ddy[i++];
        }
        for (int k = 0; k < N; ++k) {
            sg.dVaryingOverWdx[k] = g.ddx[i];
            sg.dVaryingOverWdy[k] = g.ddy[i++];
        }
        return sg;
    }

    static TriangleEdge toTriangleEdge(const Edge<K>& e, const SpanGradients& sg)
    {
        TriangleEdge t{};
        t.x = e.x;
        t.xStep = e.xStep;
        t.xRemStep = e.xRemStep;
        t.xDenom = e.xDenom;
        t.xError = e.xError;
        t.y = e.y;
        t.count = e.count;
        int i = 0;
        if (N > 0) {
            t.invW = e.values[i];
            t.invWStep = e.steps[i++];
        }
        if (Config::Depth) {
            t.z = e.values[i];
            t.zStep = e.steps[i++];
        }
        for (int k = 0; k < N; ++k) {
            t.varyingsOverW[k] = e.values[i];
            t.varyingOverWSteps[k] = e.steps[i++];
        }
        t.gradients = &sg;
        return t;
    }

    // Walks `count` rows between the two edges; returns true once the rows
    // have passed the bottom of the clip rectangle (nothing more to draw).
    static bool rows(RasterizerSubdivAffine& r, const PixelRules<Config>& rules, Edge<K>& left, Edge<K>& right,
                     std::int32_t count, const Gradients<K>& g, const SpanGradients& sg,
                     const std::uint32_t* flat)
    {
        for (; count > 0; --count) {
            const std::int32_t y = left.y;
            if (y >= r.ymax)
                return true;
            if (r.rowVisible(y)) {
                if (Perspective) {
                    const TriangleEdge l = toTriangleEdge(left, sg);
                    const TriangleEdge rt = toTriangleEdge(right, sg);
                    RasterizerSubdivAffine::fillSpanSubdiv<Config>(l, rt, r.xmin, r.xmax);
                } else {
                    span(r, rules, left, right.x, y, g, flat);
                }
            }
            left.template advance<true>(g);
            right.template advance<false>(g);
        }
        return false;
    }

    static void span(const RasterizerSubdivAffine& r, const PixelRules<Config>& sharedRules, const Edge<K>& left,
                     std::int32_t rightX, std::int32_t y, const Gradients<K>& g, const std::uint32_t* flat)
    {
        // Local copies let the compiler keep everything in registers.
        const PixelRules<Config> rules = sharedRules;
        const std::int32_t end = std::min(rightX, r.xmax);
        std::int32_t start = left.x;
        std::int32_t v[Slots] = {};
        for (int k = 0; k < K; ++k)
            v[k] = left.values[k];
        if (r.xmin > start) {
            const std::int32_t d = r.xmin - start;
            for (int k = 0; k < K; ++k)
                v[k] = WrapAdd(v[k], WrapMul(d, g.ddx[k]));
            start = r.xmin;
        }
        if (start >= end)
            return;
        constexpr int Z = Config::Depth ? 1 : 0;
        PixelValues p = PixelValues::from<Config>(v[0], v + Z);
        const PixelValues step = PixelValues::from<Config>(g.ddx[0], g.ddx + Z);
        const std::int32_t first = y * rules.pitch() + start;
        const std::int32_t last = y * rules.pitch() + end;
        // A colour that does not change along the row (flat-coloured
        // polygons) need not be stepped: same values, fewer registers.
        if (FlatColourTable && flat) {
            for (std::int32_t index = first; index < last; ++index) {
                rules.applyFlatColour(index, p, flat);
                p.template step<Config, false>(step);
            }
        } else {
            // Values that do not change along the row (flat colour, a level
            // polygon's depth) are not stepped: fewer registers in the loop.
            const bool stepColour = !Config::Color || step.r != 0 || step.g != 0 || step.b != 0;
            const bool stepDepth = !Config::Depth || step.z != 0;
            if (LongRows && last - first >= LongRow && rules.rowApartFromTexture(first, last - first)) {
                if (stepDepth)
                    rules.template applyLongRow<true>(first, last - first, p, step);
                else
                    rules.template applyLongRow<false>(first, last - first, p, step);
            } else if (stepColour && stepDepth)
                fill<true, true>(rules, first, last, p, step);
            else if (stepColour)
                fill<true, false>(rules, first, last, p, step);
            else if (stepDepth)
                fill<false, true>(rules, first, last, p, step);
            else
                fill<false, false>(rules, first, last, p, step);
        }
    }

    template <bool StepColour, bool StepDepth>
    static void fill(const PixelRules<Config>& rules, std::int32_t index, std::int32_t last, PixelValues p,
                     const PixelValues& step)
    {
        for (; index < last; ++index) {
            rules.apply(index, p);
            p.template step<Config, StepColour, StepDepth>(step);
        }
    }
};

template <class Config>
void RasterizerSubdivAffine::rasterizeTriangle(const ClipVertex& p0, const ClipVertex& p1, const ClipVertex& p2)
{
    for (const ClipVertex* p : {&p0, &p1, &p2})
        if (p->x <= -CoordinateLimit || p->x >= CoordinateLimit || p->y <= -CoordinateLimit ||
            p->y >= CoordinateLimit)
            return;
    const std::int32_t minX = std::min({p0.x, p1.x, p2.x});
    const std::int32_t maxX = std::max({p0.x, p1.x, p2.x});
    const std::int32_t minY = std::min({p0.y, p1.y, p2.y});
    const std::int32_t maxY = std::max({p0.y, p1.y, p2.y});
    if ((minX >> 4) >= xmax || (minY >> 4) >= ymax || (maxX >> 4) < xmin || (maxY >> 4) < ymin)
        return;
    const std::int64_t area =
        (static_cast<std::int64_t>(p2.y) - p0.y) * (static_cast<std::int64_t>(p0.x) - p1.x) -
        (static_cast<std::int64_t>(p0.y) - p1.y) * (static_cast<std::int64_t>(p2.x) - p0.x);
    if (area <= 15)
        return;
    if (subdivide && area >= subdivideThreshold)
        TriangleWalk<Config, true>::run(*this, p0, p1, p2, area);
    else
        TriangleWalk<Config, false>::run(*this, p0, p1, p2, area);
}

namespace {

template <class Config>
struct PickTriangle {
    static constexpr RasterizerSubdivAffine::TriangleRoutine routine =
        &RasterizerSubdivAffine::rasterizeTriangle<Config>;
};

} // namespace

RasterizerSubdivAffine::TriangleRoutine TriangleRoutineFor(int configIndex)
{
    return RoutineAt<RasterizerSubdivAffine::TriangleRoutine, PickTriangle>(configIndex);
}

} // namespace swr
