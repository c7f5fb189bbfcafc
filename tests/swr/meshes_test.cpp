// Draw calls, recorded meshes and the geometry stage's batching, clipping,
// projection and culling.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "swr/front_end.h"
#include "swr/geometry_stage.h"
#include "swr/matrices.h"
#include "swr/render_state.h"
#include "tests/swr/fixed_one.h"
#include "tests/swr/render_target.h"

namespace {

class Meshes : public ::testing::Test {
protected:
    void SetUp() override
    {
        swr::Ortho(0, RenderTarget::Width, RenderTarget::Height, 0, -1.0f, 1.0f);
        swr::GlobalState().modelViewTop = 0;
        swr::LoadIdentity();
        swr::CullFace(0);
    }
    std::vector<std::int32_t> recordedIndices(int mode, int count, const std::vector<float>& data, int hasZ = 0,
                                              int hasNormals = 0, int hasTexCoords = 0, int hasColors = 0)
    {
        const int mesh = swr::AddMeshes(1);
        EXPECT_EQ(swr::BeginMesh(mesh), mesh);
        swr::DrawArrays(mode, count, data.data(), hasZ, hasNormals, hasTexCoords, hasColors);
        swr::EndMesh();
        return swr::GlobalState().meshes[static_cast<std::size_t>(mesh)].indices;
    }
    int drawnPixels()
    {
        int n = 0;
        for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i)
            n += target.colour()[i] != 0;
        return n;
    }

    RenderTarget target;
};

TEST_F(Meshes, TrianglesFromModes)
{
    const std::vector<float> data(7 * 4, 0.0f);
    using Indices = std::vector<std::int32_t>;
    EXPECT_EQ(recordedIndices(swr::ModeTriangleFan, 4, data), (Indices{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(recordedIndices(swr::ModeTriangles, 7, data), (Indices{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(recordedIndices(swr::ModeTriangleStrip, 5, data), (Indices{0, 1, 2, 2, 1, 3, 2, 3, 4}));
    EXPECT_EQ(recordedIndices(swr::ModeTriangleFan, 2, data), Indices{});
    EXPECT_EQ(recordedIndices(7, 6, data), Indices{});
}

TEST_F(Meshes, VertexLayouts)
{
    // x, y, u, v, r, g, b, a without z.
    const std::vector<float> flat = {1, 2, 0.25f, 0.5f, 1, 0.5f, 0, 9, 3, 4, 0, 0, 0, 0, 0, 9, 5, 6, 0, 0, 0, 0, 0, 9};
    recordedIndices(swr::ModeTriangles, 3, flat, 0, 0, 1, 1);
    const swr::Mesh& m = swr::GlobalState().meshes.back();
    ASSERT_EQ(m.vertices.size(), 3u);
    const swr::Vertex& v = m.vertices[0];
    EXPECT_EQ(v.x, One);
    EXPECT_EQ(v.y, 2 * One);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.u, One / 4);
    EXPECT_EQ(v.v, One / 2);
    EXPECT_EQ(v.r, One);
    EXPECT_EQ(v.g, One / 2);
    EXPECT_EQ(v.b, 0);
    EXPECT_EQ(m.vertices[1].x, 3 * One);
    EXPECT_EQ(m.hasTexCoords, 1);
    EXPECT_EQ(m.hasColors, 1);

    // x, y, z, nx, ny, nz, u, v (texture slots present but unused).
    const std::vector<float> full = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    recordedIndices(swr::ModeTriangles, 3, full, 1, 1, 0, 0);
    const swr::Vertex& w = swr::GlobalState().meshes.back().vertices[1];
    EXPECT_EQ(w.x, 9 * One);
    EXPECT_EQ(w.z, 11 * One);
    EXPECT_EQ(w.nz, 14 * One);
    EXPECT_EQ(swr::GlobalState().meshes.back().hasNormals, 1);
}

TEST_F(Meshes, TableGrowthRecordingAndRefusals)
{
    target.reset();
    EXPECT_EQ(swr::AddMeshes(3), 0);
    EXPECT_EQ(swr::GlobalState().meshes.size(), 3u);
    EXPECT_EQ(swr::GlobalState().meshes.capacity(), 512u);
    EXPECT_EQ(swr::AddMeshes(2), 3);
    EXPECT_EQ(swr::AddMeshes(-1), -1);
    EXPECT_EQ(swr::BeginMesh(5), -1);
    EXPECT_EQ(swr::BeginMesh(-1), -1);
    EXPECT_EQ(swr::GlobalState().currentMesh, -1);

    // Recording draws nothing; drawing the mesh later does.
    const float square[] = {10, 10, 0, 0, 60, 10, 1, 0, 60, 60, 1, 1, 10, 60, 0, 1};
    EXPECT_EQ(swr::BeginMesh(1), 1);
    swr::DrawArrays(swr::ModeTriangleFan, 4, square, 0, 0, 1, 0);
    swr::EndMesh();
    EXPECT_EQ(drawnPixels(), 0);
    swr::DrawMeshes(0, 5);
    EXPECT_EQ(drawnPixels(), 50 * 50);
    // Textured mesh with no texture bound: drawn untextured, white.
    EXPECT_EQ(target.pixel(30, 30), 0xFFFF);

    // Indices outside the table or the mesh's vertices are passed over.
    target.clear(0, 0xFFFF);
    swr::DrawMeshes(-100, 3);
    swr::DrawMeshes(4, 0x7fffffff);
    swr::DrawMeshes(0x7ffffff0, 100);
    swr::GlobalState().meshes[1].indices.push_back(1);
    swr::GlobalState().meshes[1].indices.push_back(2);
    swr::GlobalState().meshes[1].indices.push_back(400);
    swr::GlobalState().meshes[1].indices[0] = -7;
    swr::DrawMeshes(1, 1);
    EXPECT_EQ(drawnPixels(), 50 * 50 / 2 - 25);
    EXPECT_TRUE(target.guardsIntact());

    // Reset frees the table.
    target.reset();
    EXPECT_TRUE(swr::GlobalState().meshes.empty());
}

TEST_F(Meshes, ARecordedTriangleListKeepsOneRecordPerDistinctVertex)
{
    // Two triangles sharing an edge, listed as six vertices of which four
    // differ: the view holds the four and the triangles' indices into them.
    const std::vector<float> quad = {0, 0, 0, 0, 9, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 9, 0, 0};
    recordedIndices(swr::ModeTriangles, 6, quad, 0, 0, 1, 0);
    const swr::Mesh& m = swr::GlobalState().meshes.back();
    EXPECT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.indices, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m.distinctVertices.size(), 4u);
    EXPECT_EQ(m.distinctIndices, (std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}));
    // A fan or a strip is drawn through the batches, and so is a list
    // recorded again as one.
    recordedIndices(swr::ModeTriangleFan, 4, quad, 0, 0, 1, 0);
    EXPECT_TRUE(swr::GlobalState().meshes.back().distinctVertices.empty());
    const int last = static_cast<int>(swr::GlobalState().meshes.size()) - 1;
    swr::BeginMesh(last);
    swr::DrawArrays(swr::ModeTriangles, 6, quad.data(), 0, 0, 1, 0);
    swr::DrawArrays(swr::ModeTriangleStrip, 4, quad.data(), 0, 0, 1, 0);
    swr::EndMesh();
    EXPECT_TRUE(swr::GlobalState().meshes.back().distinctVertices.empty());
    EXPECT_TRUE(swr::GlobalState().meshes.back().distinctIndices.empty());
}

TEST_F(Meshes, ReleasedMeshesDrawNothingAndTheirPlacesAtTheEndAreTakenAgain)
{
    target.reset();
    const std::vector<float> square = {10, 10, 0, 0, 60, 10, 1, 0, 60, 60, 1, 1,
                                       10, 10, 0, 0, 60, 60, 1, 1, 10, 60, 0, 1};
    auto record = [&square](int mesh) {
        swr::BeginMesh(mesh);
        swr::DrawArrays(swr::ModeTriangles, 6, square.data(), 0, 0, 1, 0);
        swr::EndMesh();
    };
    std::vector<swr::Mesh>& table = swr::GlobalState().meshes;
    ASSERT_EQ(swr::AddMeshes(3), 0);
    for (int mesh = 0; mesh < 3; ++mesh)
        record(mesh);
    const std::uint32_t epoch = swr::MeshTableEpoch();

    // Releasing the last two while one is being recorded: it stops being
    // current, and both leave the end of the table.
    swr::BeginMesh(2);
    swr::ReleaseMeshes(1, 2, epoch);
    EXPECT_EQ(swr::GlobalState().currentMesh, -1);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(swr::AddMeshes(2), 1);
    record(1);
    record(2);

    // A released mesh before a live one stays in the table, empty and drawing
    // nothing.
    swr::ReleaseMeshes(0, 1, epoch);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].vertices.capacity(), 0u);
    EXPECT_EQ(table[0].distinctVertices.capacity(), 0u);
    swr::DrawMeshes(0, 1);
    EXPECT_EQ(drawnPixels(), 0);
    swr::DrawMeshes(1, 1);
    EXPECT_EQ(drawnPixels(), 50 * 50);

    // Ranges reaching outside the table are cut to it.
    swr::ReleaseMeshes(-5, 2, epoch);
    swr::ReleaseMeshes(0x7ffffff0, 100, epoch);
    EXPECT_EQ(table.size(), 3u);
    // Releasing the last live mesh drops the empty one before it as well.
    swr::ReleaseMeshes(1, 0x7fffffff, epoch);
    EXPECT_TRUE(table.empty());

    // Meshes of a table since reset are not touched.
    ASSERT_EQ(swr::AddMeshes(1), 0);
    record(0);
    target.reset();
    ASSERT_EQ(swr::AddMeshes(1), 0);
    record(0);
    swr::ReleaseMeshes(0, 1, epoch);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].vertices.size(), 6u);
}

// Records what the geometry stage hands over.
class RecordingRasterizer : public swr::IRasterizer {
public:
    int varyingCount() const override { return varyings; }
    void setClipRect(int, int, int, int) override {}
    void drawTriangle(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) override
    {
        triangles.push_back({a, b, c});
    }
    void drawLine(const swr::ClipVertex& a, const swr::ClipVertex& b) override { lines.push_back({a, b}); }
    void drawPoint(const swr::ClipVertex& v) override { points.push_back(&v); }

    int varyings = 0;
    std::vector<std::vector<swr::ClipVertex>> triangles, lines;
    std::vector<const swr::ClipVertex*> points;
};

class Stage : public ::testing::Test {
protected:
    Stage() : stage(&recorder)
    {
        stage.setViewport(0, 0, 320, 240);
        swr::IdentityMatrix(identity);
        stage.combined = identity;
        stage.lightDirection = light;
        stage.assembleRoutine = swr::AssembleRoutineFor(0);
        stage.setAttribArray(0, sizeof(swr::Vertex), vertices.data());
    }
    void setVertex(int i, double x, double y, double z)
    {
        vertices[static_cast<std::size_t>(i)].x = static_cast<std::int32_t>(x * One);
        vertices[static_cast<std::size_t>(i)].y = static_cast<std::int32_t>(y * One);
        vertices[static_cast<std::size_t>(i)].z = static_cast<std::int32_t>(z * One);
    }

    RecordingRasterizer recorder;
    swr::GeometryStage stage;
    std::int32_t identity[16];
    std::int32_t light[3] = {0, 0, 0};
    std::vector<swr::Vertex> vertices = std::vector<swr::Vertex>(64, swr::Vertex{});
};

TEST_F(Stage, VertexCacheAndProjection)
{
    setVertex(3, 1.0, 0.0, -1.0);
    setVertex(4, -1.0, 1.0, 1.0);
    setVertex(5, 0.5, 0.5, 0.0);
    setVertex(21, 0.0, -1.0, 0.0);
    const int shared[] = {3, 4, 3};
    stage.drawPoints(3, shared);
    ASSERT_EQ(recorder.points.size(), 3u);
    EXPECT_EQ(recorder.points[0], recorder.points[2]);
    EXPECT_NE(recorder.points[0], recorder.points[1]);
    // (1, 0, -1, 1) lands on the right edge, the centre row, depth 0.
    EXPECT_EQ(recorder.points[0]->x, 320 << 4);
    EXPECT_EQ(recorder.points[0]->y, 120 << 4);
    EXPECT_EQ(recorder.points[0]->z, 0);
    EXPECT_EQ(recorder.points[1]->x, 0);
    EXPECT_EQ(recorder.points[1]->y, 0);
    EXPECT_EQ(recorder.points[1]->z, 0x3ffffffe);

    recorder.points.clear();
    const int evicting[] = {5, 21, 5};
    stage.drawPoints(3, evicting);
    ASSERT_EQ(recorder.points.size(), 3u);
    EXPECT_NE(recorder.points[0], recorder.points[2]);
    EXPECT_EQ(recorder.points[0]->x, recorder.points[2]->x);
}

TEST_F(Stage, CullingAndClipping)
{
    setVertex(0, -0.5, -0.5, 0);
    setVertex(1, 0.5, -0.5, 0);
    setVertex(2, 0.0, 0.5, 0);
    const int counterClockwise[] = {0, 1, 2};
    const int clockwise[] = {2, 1, 0};
    const struct {
        int mode;
        std::size_t drawn;
    } modes[] = {{0, 2}, {1, 1}, {2, 1}};
    for (const auto& m : modes) {
        recorder.triangles.clear();
        stage.setCullMode(m.mode);
        stage.drawTriangles(3, counterClockwise);
        stage.drawTriangles(3, clockwise);
        EXPECT_EQ(recorder.triangles.size(), m.drawn) << m.mode;
        for (const auto& t : recorder.triangles) {
            const std::int64_t area = (static_cast<std::int64_t>(t[2].y) - t[0].y) * (t[0].x - t[1].x) -
                                      (static_cast<std::int64_t>(t[0].y) - t[1].y) * (t[2].x - t[0].x);
            EXPECT_GT(area, 0);
        }
    }

    // One vertex beyond x = w: a quadrilateral, as two triangles.
    stage.setCullMode(0);
    recorder.triangles.clear();
    setVertex(2, 1.5, 0.5, 0);
    stage.drawTriangles(3, counterClockwise);
    EXPECT_EQ(recorder.triangles.size(), 2u);
    for (const auto& t : recorder.triangles)
        for (const auto& v : t)
            EXPECT_LE(v.x, 320 << 4);
    // Wholly behind one plane: nothing.
    recorder.triangles.clear();
    setVertex(0, 2, 0, 0);
    setVertex(1, 3, 1, 0);
    stage.drawTriangles(3, counterClockwise);
    EXPECT_TRUE(recorder.triangles.empty());
}

TEST_F(Stage, FullBatchesOfClippedTrianglesStayInTheBatch)
{
    // Triangles crossing every plane: each becomes a polygon of up to nine
    // corners. A whole batch of them must neither overrun the batch nor
    // lose the batch's count.
    for (int i = 0; i < 64; ++i)
        setVertex(i, (i % 3 == 0) ? 40.0 : -30.0 + i, (i % 3 == 1) ? 50.0 : -45.0 + i, (i % 2) ? 9.0 : -9.0);
    std::vector<int> list;
    for (int k = 0; k < 200; ++k)
        for (int j = 0; j < 3; ++j)
            list.push_back((k * 7 + j * 13) % 64);
    stage.setCullMode(0);
    stage.drawTriangles(static_cast<int>(list.size()), list.data());
    EXPECT_FALSE(recorder.triangles.empty());
    EXPECT_EQ(stage.vertexCount, 0);
    EXPECT_EQ(stage.indexCount, 0);
    for (int i = 0; i < swr::GeometryStage::BatchCapacity + 10; ++i)
        stage.addIndex(0);
    EXPECT_LE(stage.indexCount, swr::GeometryStage::BatchCapacity);
}

} // namespace
