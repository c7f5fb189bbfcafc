// The point form of the pixel pipelines: one pixel per vertex.
#include "swr/pipelines/pixel_rules.h"
#include "swr/pipelines/routine_tables.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace swr {

template <class Config>
void RasterizerTemplateShaderBase::rasterizePoint(const ClipVertex& v)
{
    const PixelRules<Config> rules(GlobalState());
    if (!rules.ready())
        return;
    // The shift floors the 28.4 position to a pixel, so it also floors negative coordinates.
    const std::int32_t px = v.x >> 4;
    const std::int32_t py = v.y >> 4;
    // Uses the same clip as the line walk: columns from xmin up to but not including xmax, and
    // rows that rowVisible passes.
    if (px < xmin || px >= xmax || !rowVisible(py))
        return;
    rules.apply(py * rules.pitch() + px, PixelValues::from<Config>(v.z, v.varyings));
}

namespace {

template <class Config>
struct PickPoint {
    static constexpr RasterizerTemplateShaderBase::PointRoutine routine =
        &RasterizerTemplateShaderBase::rasterizePoint<Config>;
};

} // namespace

RasterizerTemplateShaderBase::PointRoutine PointRoutineFor(int configIndex)
{
    // RoutineAt reduces configIndex modulo ShaderConfigCount, so every index selects some routine.
    return RoutineAt<RasterizerTemplateShaderBase::PointRoutine, PickPoint>(configIndex);
}

} // namespace swr
