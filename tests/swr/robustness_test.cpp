// Every pipeline in every form, fed geometry far outside the screen, across
// the near plane, with wrapping values and odd viewports: nothing may be
// written outside the buffers (run under the sanitizers as well).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "swr/front_end.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "tests/swr/render_target.h"

namespace {

// Every test here shares the renderer's global state: SetUp turns lighting on with a light
// direction and fills a 13 by 7 texture, and TearDown sets lighting, the light direction and
// subdivision back to zero or false. TearDown then checks the guards around the target's buffers,
// so a stray write fails the test even after an assertion in its body has failed.
class Robustness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 13 by 7 texels, so neither texture side is a power of two.
        texels.resize(13 * 7);
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
        swr::GlobalState().lighting = 1;
        // Lighting only matters for draws that pass normals, which bit 2 of the configuration
        // below turns on.
        swr::GlobalState().lightDirection[0] = 0x8000;
        swr::GlobalState().lightDirection[2] = -0xB000;
    }
    void TearDown() override
    {
        swr::GlobalState().lighting = 0;
        swr::GlobalState().lightDirection[0] = 0;
        swr::GlobalState().lightDirection[2] = 0;
        // Both tests set subdivision per draw, so later tests must not inherit it.
        swr::GlobalState().rasterizer.subdivide = false;
        EXPECT_TRUE(target.guardsIntact());
    }

    RenderTarget target;
    std::vector<std::uint16_t> texels;
    // A fixed seed makes the random geometry the same on every run.
    std::mt19937 random{17};
};

// The passes cover 4 viewports × 16 configurations × 2 subdivision settings, 128 in all.
TEST_F(Robustness, DrawCallsOfEveryConfiguration)
{
    // 3.0e9 lies beyond the int32 range of about 2.1e9, so any conversion of it to an integer
    // coordinate overflows.
    const float huge = 3.0e9f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // x, y, z, nx, ny, nz, u, v, r, g, b, a per vertex.
    std::vector<float> data;
    auto add = [&data](float x, float y, float z, float u, float v) {
        // The normal, and the colour with components outside 0..1, are the same for every vertex.
        const float vertex[] = {x, y, z, 0.3f, 0.8f, -0.5f, u, v, 1.5f, 0.25f, -0.5f, 1};
        data.insert(data.end(), vertex, vertex + 12);
    };
    add(-5000, -4000, -3, 0, 0);
    add(9000, 200, -1, 40000, -3);
    add(100, 7000, -200, 0.5f, 70000);
    add(-1, 2, 50, -1.25f, 0.75f);      // behind the camera
    add(0.5f, 0.5f, -0.001f, 3, 3);     // on the near plane
    add(huge, -huge, huge, 1, 1);
    add(nan, 1, -2, nan, 0);
    add(-70, -60, -2, 0.1f, 0.2f);
    add(80, -50, -2.5f, 0.9f, 0.1f);
    add(10, 90, -1.5f, 0.5f, 0.9f);
    // The random vertices have x and y in -2000..1999, z in -30.0..9.9 and u, v in 0..9.99.
    for (int i = 0; i < 30; ++i)
        add(static_cast<float>(static_cast<int>(random() % 4000) - 2000),
            static_cast<float>(static_cast<int>(random() % 4000) - 2000),
            static_cast<float>(static_cast<int>(random() % 400) - 300) / 10.0f, (random() % 1000) / 100.0f,
            (random() % 1000) / 100.0f);
    // 12 floats per vertex gives 10 + 30 = 40 vertices, which is not a whole number of triangles.
    const int count = static_cast<int>(data.size() / 12);

    const struct {
        int x, y, w, h;
    } viewports[] = {{0, 0, 320, 240}, {-3000, -2000, 8000, 6000}, {100, 50, 1, 1}, {-20000, 5, 70000, 100000}};
    for (const auto& viewport : viewports) {
        // Configuration bits: 1 turns on the depth test, 2 normals, 4 colours and 8 the texture.
        for (int config = 0; config < 16; ++config) {
            for (const bool subdivided : {false, true}) {
                target.clear(0, 0xFFFF);
                swr::GlobalState().rasterizer.subdivide = subdivided;
                swr::Viewport(viewport.x, viewport.y, viewport.w, viewport.h);
                swr::BindTexture((config & 8) ? texels.data() : nullptr, 13, 7);
                swr::SetColorKey(texels[3], 1);
                swr::EnableDepthTest(config & 1);
                swr::CullFace(0);
                swr::Perspective(75.0f, 1.3f, 1.0f, 60000.0f);
                swr::GlobalState().modelViewTop = 0;
                swr::LookAt(3, 2, 10, 0, 0, -5, 0, 1, 0);
                // Each pass adds a fresh mesh: the same list is recorded and drawn from the mesh,
                // then drawn at once as a strip.
                const int mesh = swr::AddMeshes(1);
                swr::BeginMesh(mesh);
                swr::DrawArrays(swr::ModeTriangles, count, data.data(), 1, (config & 2) ? 1 : 0, 1,
                                (config & 4) ? 1 : 0);
                swr::EndMesh();
                swr::DrawMeshes(mesh, 1);
                swr::DrawArrays(swr::ModeTriangleStrip, count, data.data(), 1, (config & 2) ? 1 : 0, 1,
                                (config & 4) ? 1 : 0);
                // The stage's line and point paths with the mesh just drawn.
                const swr::Mesh& m = swr::GlobalState().meshes[static_cast<std::size_t>(mesh)];
                swr::DrawMesh(m);
                // The line path takes index pairs, so the count is rounded down to even with & ~1.
                swr::GlobalState().geometryStage.drawLines(static_cast<int>(m.indices.size()) & ~1, m.indices.data());
                swr::GlobalState().geometryStage.drawPoints(static_cast<int>(m.indices.size()), m.indices.data());
                // The fan is drawn last under a 320×240 orthographic projection with an identity
                // model-view.
                swr::Ortho(0, 320, 240, 0, -1.0f, 1.0f);
                swr::LoadIdentity();
                swr::DrawArrays(swr::ModeTriangleFan, count, data.data(), 0, 0, 1, 1);
                ASSERT_TRUE(target.guardsIntact()) << config;
            }
        }
    }
}

// The rasterizer's routines are called directly, with no clipping in front, on random clip
// vertices.
TEST_F(Robustness, RasterizersFedExtremeVertices)
{
    swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
    swr::SetColorKey(0, 0);
    auto vertex = [this](std::int32_t range) {
        swr::ClipVertex v{};
        auto coordinate = [this, range] {
            // The span is computed in 64 bits because 2 × 0x7fffffff overflows int32. The result
            // lies in [-range, range - 1], which fits int32 even for the largest range.
            const auto span = 2 * static_cast<std::uint64_t>(range);
            return static_cast<std::int32_t>(static_cast<std::int64_t>(random() % span) - range);
        };
        v.x = coordinate();
        v.y = coordinate();
        // z, w and each varying are raw 32-bit values of either sign.
        v.z = static_cast<std::int32_t>(random());
        v.w = static_cast<std::int32_t>(random());
        for (std::int32_t& value : v.varyings)
            value = static_cast<std::int32_t>(random());
        return v;
    };
    for (int config = 0; config < 16; ++config) {
        swr::BindTexture(texels.data(), 13, 7);
        for (int i = 0; i < 60; ++i) {
            // Near the screen, far outside, beyond the coordinate limit.
            const std::int32_t range = i % 3 == 0 ? 8000 : i % 3 == 1 ? (1 << 24) : 0x7fffffff;
            swr::ClipVertex a = vertex(range), b = vertex(range), c = vertex(range);
            // The range cycles over 3 values and subdivision over 2, so every 6 iterations try
            // each pairing.
            r.subdivide = i % 2 == 0;
            (r.*swr::TriangleRoutineFor(config))(a, b, c);
            (r.*swr::TriangleRoutineFor(config))(c, b, a);
            (r.*swr::PointRoutineFor(config))(a);
            // Lines step pixel by pixel: keep them to a few thousand pixels.
            a = vertex(60000);
            b = vertex(60000);
            (r.*swr::LineRoutineFor(config))(a, b);
        }
        // A textured pipeline with no texture bound draws nothing.
        swr::BindTexture(nullptr, 0, 0);
        (r.*swr::TriangleRoutineFor(config))(ScreenVertex(0, 0), ScreenVertex(0, 640), ScreenVertex(640, 0));
        // Each configuration is checked before the next, and the message names the one that
        // failed.
        ASSERT_TRUE(target.guardsIntact()) << config;
    }
}

} // namespace
