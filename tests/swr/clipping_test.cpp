// Triangles the clipper once got wrong: a corner at the eye point (on four
// clip planes at once), a ground far larger than the view crossing the near
// plane, and a clipped triangle drawn after a batch with more vertices.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "swr/front_end.h"
#include "swr/render_state.h"
#include "tests/swr/render_target.h"

namespace {

// Passes the triangles on to the renderer's rasterizer and keeps them.
class PassingOnRasterizer : public swr::IRasterizer {
public:
    PassingOnRasterizer() : real_(swr::GlobalState().geometryStage.rasterizer)
    {
        swr::GlobalState().geometryStage.rasterizer = this;
    }
    ~PassingOnRasterizer() override { swr::GlobalState().geometryStage.rasterizer = real_; }

    int varyingCount() const override { return real_->varyingCount(); }
    void setClipRect(int x, int y, int w, int h) override { real_->setClipRect(x, y, w, h); }
    void drawTriangle(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) override
    {
        triangles.push_back({a, b, c});
        real_->drawTriangle(a, b, c);
    }
    void drawLine(const swr::ClipVertex&, const swr::ClipVertex&) override {}
    void drawPoint(const swr::ClipVertex&) override {}

    struct Triangle {
        swr::ClipVertex a, b, c;
    };
    std::vector<Triangle> triangles;

private:
    swr::IRasterizer* real_;
};

class Clipping : public ::testing::Test {
protected:
    void SetUp() override
    {
        swr::CullFace(0);
        swr::Perspective(60.0f, 1.333f, 0.5f, 100.0f);
        swr::LoadIdentity();
    }
    void TearDown() override { EXPECT_TRUE(target.guardsIntact()); }

    // Untextured, white, at x y z each.
    static void Draw(int mode, const std::vector<float>& positions)
    {
        std::vector<float> data;
        for (std::size_t i = 0; i + 3 <= positions.size(); i += 3) {
            const float vertex[] = {positions[i], positions[i + 1], positions[i + 2], 0, 0, 1, 1, 1, 1};
            data.insert(data.end(), vertex, vertex + 9);
        }
        swr::DrawArrays(mode, static_cast<int>(positions.size() / 3), data.data(), 1, 0, 0, 1);
    }

    RenderTarget target;
};

TEST_F(Clipping, CornerAtTheEyeStaysWithinThePolygonBound)
{
    swr::LookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    PassingOnRasterizer recorder;
    Draw(swr::ModeTriangles, {0, 0, 0, 0, 1, -4, 2, -2, 7});
    // The triangle's plane holds the eye: seen edge-on, it covers nothing.
    // Clipped by six planes it has at most nine corners, seven fan triangles.
    EXPECT_LE(recorder.triangles.size(), 7u);
    for (const auto& t : recorder.triangles)
        for (const swr::ClipVertex* v : {&t.a, &t.b, &t.c}) {
            EXPECT_GE(v->x, -16);
            EXPECT_LE(v->x, 320 * 16 + 16);
            EXPECT_GE(v->y, -16);
            EXPECT_LE(v->y, 240 * 16 + 16);
        }
}

TEST_F(Clipping, GroundFarWiderThanTheViewCoversEverythingBelowTheHorizon)
{
    // Eye one unit above the ground, looking level: the horizon is the
    // middle row, and the far plane's cut lies a few rows below it.
    swr::LookAt(0, 1, 0, 0.5f, 1, 0.866f, 0, 1, 0);
    const float g = 5000;
    Draw(swr::ModeTriangleFan, {-g, 0, -g, -g, 0, g, g, 0, g, g, 0, -g});
    int empty = 0;
    for (int y = 128; y < 240; ++y)
        for (int x = 1; x < 319; ++x)
            empty += target.pixel(x, y) == 0;
    EXPECT_EQ(empty, 0);
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(target.pixel(x, 100), 0) << "above the horizon at column " << x;
}

TEST_F(Clipping, AClippedTriangleAfterABiggerBatchDrawsAsItDoesAlone)
{
    swr::LookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
    const std::vector<float> crossing = {-9, -1, -5, 0, 1, -5, 0, -1, -5};
    auto drawn = [&](bool afterFan) {
        target.reset();
        if (afterFan)
            Draw(swr::ModeTriangleFan, {0, 0, -5, 1, 0, -5, 1, 1, -5, 0, 1, -5, -1, 1, -5, -1, 0, -5, -1, -1, -5,
                                        0, -1, -5, 1, -1, -5});
        PassingOnRasterizer recorder;
        Draw(swr::ModeTriangles, crossing);
        std::vector<std::int32_t> corners;
        for (const auto& t : recorder.triangles)
            for (const swr::ClipVertex* v : {&t.a, &t.b, &t.c})
                corners.insert(corners.end(), {v->x, v->y, v->z});
        return corners;
    };
    const std::vector<std::int32_t> alone = drawn(false);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(drawn(true), alone);
}

} // namespace
