// A triangle list drawn at once shares the vertices it repeats; recorded as
// a mesh, it keeps a shared view of its vertices and every draw of the mesh
// shares them too. A mesh without that view goes through the assembly and
// its batches one vertex copy per index. All three must leave the same
// pixels and depths, whatever the list, the view and the pipeline.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "swr/front_end.h"
#include "tests/swr/render_target.h"

namespace {

struct Draw {
    std::vector<float> floats;
    int count = 0;
    int distinct = 0;  // pool vertices the list names
    bool texture = false, colour = false, depth = false, normals = false;
    int cull = 0;
    float eye[3] = {0, 0, 0};
};

// Vertices from a small pool, so that the list repeats many of them (some
// only after a long gap); positions around the eye and behind it, so that
// the clipper and every plane get work.
Draw RandomDraw(std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f), unit(0.0f, 1.0f);
    Draw d;
    d.texture = random() % 2 != 0;
    d.colour = random() % 2 != 0;
    d.depth = random() % 2 != 0;
    d.normals = random() % 2 != 0;
    const int culls[] = {0, swr::FaceFront, swr::FaceBack};
    d.cull = culls[random() % 3];
    for (float& e : d.eye)
        e = coordinate(random) * 2;
    const int floats = 3 + (d.normals ? 3 : 0) + 2 + (d.colour ? 4 : 0);
    const int poolSize = 8 + static_cast<int>(random() % 120);
    std::vector<float> pool;
    for (int v = 0; v < poolSize; ++v)
        for (int f = 0; f < floats; ++f)
            pool.push_back(f < 3 ? coordinate(random) : unit(random));
    // Some lists below the length from which a list drawn at once shares
    // its vertices, some not whole triangles.
    d.count = random() % 5 == 0 ? 3 + static_cast<int>(random() % 21) : 24 + static_cast<int>(random() % 600);
    std::set<int> named;
    for (int i = 0; i < d.count; ++i) {
        const int v = static_cast<int>(random() % static_cast<unsigned>(poolSize));
        named.insert(v);
        d.floats.insert(d.floats.end(), pool.begin() + v * floats, pool.begin() + (v + 1) * floats);
    }
    d.distinct = static_cast<int>(named.size());
    return d;
}

enum class Way { AtOnce, Recorded, RecordedWithoutSharing };

class SharedVertices : public ::testing::Test {
protected:
    // The frame drawn at once or from a recorded mesh, with its shared view
    // or without it.
    std::vector<std::uint16_t> render(const Draw& d, Way way)
    {
        target.reset();
        target.clear(0x1234, 0xFFFF);
        swr::BindTexture(d.texture ? texture.data() : nullptr, 8, 8);
        swr::SetColorKey(0xF810, 1);
        swr::EnableDepthTest(d.depth ? 1 : 0);
        swr::CullFace(d.cull);
        swr::Perspective(70.0f, 4.0f / 3.0f, 0.5f, 30.0f);
        swr::LoadIdentity();
        swr::LookAt(d.eye[0], d.eye[1], d.eye[2], 0, 0, 0, 0, 1, 0);
        const int normals = d.normals ? 1 : 0, colours = d.colour ? 1 : 0;
        if (way == Way::AtOnce) {
            swr::DrawArrays(swr::ModeTriangles, d.count, d.floats.data(), 1, normals, 1, colours);
        } else {
            const int index = swr::AddMeshes(1);
            swr::BeginMesh(index);
            swr::DrawArrays(swr::ModeTriangles, d.count, d.floats.data(), 1, normals, 1, colours);
            swr::EndMesh();
            swr::Mesh& mesh = swr::GlobalState().meshes[static_cast<std::size_t>(index)];
            // Every repeat is found, however far from the vertex's first use.
            EXPECT_EQ(mesh.distinctVertices.size(), static_cast<std::size_t>(d.distinct));
            EXPECT_EQ(mesh.distinctIndices.size(), mesh.indices.size());
            if (way == Way::Recorded) {
                swr::DrawMeshes(index, 1);
            } else {
                swr::Mesh plain = mesh;
                plain.distinctVertices.clear();
                plain.distinctIndices.clear();
                swr::DrawMesh(plain);
            }
        }
        std::vector<std::uint16_t> frame(target.colour(), target.colour() + RenderTarget::Width * RenderTarget::Height);
        frame.insert(frame.end(), target.depth(), target.depth() + RenderTarget::Width * RenderTarget::Height);
        return frame;
    }

    RenderTarget target;
    std::vector<std::uint16_t> texture = [] {
        std::vector<std::uint16_t> t(64);
        for (int i = 0; i < 64; ++i)
            t[static_cast<std::size_t>(i)] = i % 5 == 0 ? 0xF810 : static_cast<std::uint16_t>(i * 1021);
        return t;
    }();
};

TEST_F(SharedVertices, ATriangleListDrawsAsItsRecordedMeshDoes)
{
    std::mt19937 random(20261215);
    int drawn = 0;
    for (int run = 0; run < 200; ++run) {
        const Draw d = RandomDraw(random);
        const std::vector<std::uint16_t> recorded = render(d, Way::Recorded);
        ASSERT_EQ(render(d, Way::RecordedWithoutSharing), recorded) << "run " << run;
        ASSERT_EQ(render(d, Way::AtOnce), recorded) << "run " << run;
        std::size_t changed = 0;
        for (std::size_t i = 0; i < recorded.size() / 2; ++i)
            changed += recorded[i] != 0x1234;
        drawn += changed > 0;
        EXPECT_TRUE(target.guardsIntact());
    }
    // Most views see some of the triangles.
    EXPECT_GT(drawn, 100);
}

} // namespace
