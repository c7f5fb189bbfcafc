#pragma once
// The renderer's vertex records and the flags that name a pixel pipeline.
#include <cstdint>

namespace swr {

// A mesh vertex, every field 16.16: position, normal, colour factors
// (1.0 = full channel) and texture coordinates (1.0 = the whole texture).
struct Vertex {
    std::int32_t x, y, z;
    std::int32_t nx, ny, nz;
    std::int32_t r, g, b;
    std::int32_t u, v;
};
static_assert(sizeof(Vertex) == 44, "mesh vertices are 11 words");

// A vertex between the geometry stage and the rasterizer. Before projection
// x, y, z, w are 16.16 clip coordinates; after it x and y are 28.4 screen
// coordinates (y down) and z the depth value whose upper 16 bits reach the
// depth buffer. The varyings are 16.16 in the order u, v, r, g, b, intensity,
// present ones only.
struct ClipVertex {
    std::int32_t x, y, z, w;
    std::int32_t varyings[8];
};

// One pixel pipeline: Texture (with colour key), vertex Colour, Light
// intensity, depth test (Z).
template <int T, int C, int L, int Z>
struct ShaderConfig {
    static constexpr bool Texture = T != 0;
    static constexpr bool Color = C != 0;
    static constexpr bool Light = L != 0;
    static constexpr bool Depth = Z != 0;
    static constexpr int VaryingCount = 2 * T + 3 * C + L;
    // Slots of the varyings in a ClipVertex.
    static constexpr int USlot = 0;
    static constexpr int ColorSlot = 2 * T;
    static constexpr int IntensitySlot = 2 * T + 3 * C;
    // Position of this pipeline in the tables of routines: T·8 + C·4 + L·2 + Z.
    static constexpr int Index = 8 * T + 4 * C + 2 * L + Z;
};

// The configuration at a table position.
template <int I>
using ShaderConfigAt = ShaderConfig<(I >> 3) & 1, (I >> 2) & 1, (I >> 1) & 1, I & 1>;

inline constexpr int ShaderConfigCount = 16;

} // namespace swr
