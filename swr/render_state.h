/*
 * Holds the buffers, matrices, lighting, depth-test, mesh and texture settings that GlobalState()
 * returns, together with the rasterizer and the geometry stage that draws through it.
 */
#pragma once
// The renderer's one global state record.
#include <cstdint>
#include <vector>

#include "swr/geometry_stage.h"
#include "swr/mesh.h"
#include "swr/rasterizer.h"

namespace swr {

inline constexpr int MatrixStackDepth = 16;

struct RenderState {
    // The geometry stage is given the rasterizer's address; member order constructs the rasterizer
    // first, and forbidding copies keeps that pointer tied to this record.
    RenderState() : geometryStage(&rasterizer) {}
    RenderState(const RenderState&) = delete;
    RenderState& operator=(const RenderState&) = delete;

    std::uint16_t* depthBuffer = nullptr;
    std::uint16_t* colourBuffer = nullptr;
    std::int32_t pitch = 0;
    RasterizerSubdivAffine rasterizer;
    GeometryStage geometryStage;
    std::int32_t projection[16] = {};
    std::int32_t modelView[MatrixStackDepth][16] = {};
    std::int32_t combined[16] = {};
    std::int32_t lightDirection[3] = {};
    std::int32_t lighting = 0;
    std::int32_t depthTest = 0;
    std::int32_t modelViewTop = 0;
    std::int32_t currentMesh = -1;
    std::vector<Mesh> meshes;
    const std::uint16_t* texels = nullptr;
    std::uint16_t colorKey = 0;
    std::uint8_t colorKeyOn = 0;
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
};

RenderState& GlobalState();

} // namespace swr
