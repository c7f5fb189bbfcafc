// The line form of the pixel pipelines: an integer digital differential
// analyser along the major axis that reaches the end vertex's position, depth
// and varyings exactly at the last pixel. The first vertex's pixel is not
// drawn, the second's is.
#include <cstdlib>

#include "swr/fixed_point.h"
#include "swr/pipelines/pixel_rules.h"
#include "swr/pipelines/routine_tables.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace swr {

namespace {

// A value stepped by quotient and remainder over n steps.
struct SteppedValue {
    std::int32_t value = 0;
    std::int32_t quotient = 0;
    std::int32_t remainder = 0;
    std::int32_t error = 0;

    // Starts at from with the floor quotient and remainder of (to − from) / n, so n calls to
    // step() land exactly on to. For example, from 0 to 5 over n = 3 gives quotient 1 and
    // remainder 2, and the steps give 1, 3, 5.
    void start(std::int32_t from, std::int32_t to, std::int32_t n)
    {
        value = from;
        error = 0;
        FloorDivMod(WrapSub(to, from), n, &quotient, &remainder);
    }
    void step(std::int32_t n)
    {
        error += remainder;
        value = WrapAdd(value, quotient);
        if (error >= n) {
            value = WrapAdd(value, 1);
            error -= n;
        }
    }
};

} // namespace

template <class Config>
void RasterizerTemplateShaderBase::rasterizeLine(const ClipVertex& from, const ClipVertex& to)
{
    constexpr int N = Config::VaryingCount;
    const PixelRules<Config> rules(GlobalState());
    if (!rules.ready())
        return;
    // Drops the four fraction bits of 28.4 to get pixel coordinates.
    const std::int32_t x0 = from.x >> 4, y0 = from.y >> 4;
    const std::int32_t x1 = to.x >> 4, y1 = to.y >> 4;
    const std::int64_t dx = static_cast<std::int64_t>(x1) - x0;
    const std::int64_t dy = static_cast<std::int64_t>(y1) - y0;
    if (dx == 0 && dy == 0)
        return;
    // On a tie (|dx| = |dy|) y is the major axis.
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    const auto n = static_cast<std::int32_t>(xMajor ? std::llabs(dx) : std::llabs(dy));
    const std::int32_t s = (xMajor ? dx : dy) > 0 ? 1 : -1;
    SteppedValue minor;
    minor.start(xMajor ? y0 : x0, xMajor ? y1 : x1, n);
    SteppedValue depth;
    if (Config::Depth)
        depth.start(from.z, to.z, n);
    // Sized at least 1 so a configuration with no varyings still has valid arrays.
    SteppedValue values[N > 0 ? N : 1];
    for (int k = 0; k < N; ++k)
        values[k].start(from.varyings[k], to.varyings[k], n);

    std::int32_t major = xMajor ? x0 : y0;
    std::int32_t current[N > 0 ? N : 1] = {};
    // Each value steps before its pixel is drawn, so the first vertex's pixel is skipped and step
    // n − 1 lands exactly on the end vertex.
    for (std::int32_t i = 0; i < n; ++i) {
        minor.step(n);
        major += s;
        if (Config::Depth)
            depth.step(n);
        for (int k = 0; k < N; ++k) {
            values[k].step(n);
            current[k] = values[k].value;
        }
        const std::int32_t x = xMajor ? major : minor.value;
        const std::int32_t y = xMajor ? minor.value : major;
        // A clipped pixel is skipped only after its steps, which keeps the later pixels' values
        // exact.
        if (x < xmin || x >= xmax || !rowVisible(y))
            continue;
        rules.apply(y * rules.pitch() + x, PixelValues::from<Config>(depth.value, current));
    }
}

namespace {

template <class Config>
struct PickLine {
    // Exposes this configuration's line routine so RoutineAt can build its table at compile time.
    static constexpr RasterizerTemplateShaderBase::LineRoutine routine =
        &RasterizerTemplateShaderBase::rasterizeLine<Config>;
};

} // namespace

RasterizerTemplateShaderBase::LineRoutine LineRoutineFor(int configIndex)
{
    return RoutineAt<RasterizerTemplateShaderBase::LineRoutine, PickLine>(configIndex);
}

} // namespace swr
