// The perspective span filler and the line rasterizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "swr/fixed_point.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "tests/swr/fixed_one.h"
#include "tests/swr/render_target.h"

namespace {

// The fixture holds only the target that the span filler writes into.
class SpanFiller : public ::testing::Test {
protected:
    RenderTarget target;
};

// Builds an edge with only x, y and the gradients set, everything else zero; it stores a pointer,
// so g must outlive the edge.
swr::TriangleEdge EdgeAt(std::int32_t x, std::int32_t y, const swr::SpanGradients& g)
{
    swr::TriangleEdge e{};
    e.x = x;
    e.y = y;
    e.gradients = &g;
    return e;
}

TEST_F(SpanFiller, DepthIsLinearAcrossSegments)
{
    swr::SpanGradients g{};
    // A z step of One per pixel, so each pixel adds one to the stored depth.
    g.dZdx = One;
    const struct {
        int length;
        std::vector<int> depths;
    } spans[] = {
        {3, {16, 16, 17}},
        {16, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}},
        {19, {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 33}},
    };
    for (const auto& s : spans) {
        target.clear(0, 0xFFFF);
        swr::TriangleEdge left = EdgeAt(10, 5, g);
        left.z = 16 * One;
        const swr::TriangleEdge right = EdgeAt(10 + s.length, 5, g);
        // Columns 0..320 bound the fill; the last configuration argument set to 1 makes it write
        // depth.
        swr::RasterizerSubdivAffine::fillSpanSubdiv<swr::ShaderConfig<0, 0, 0, 1>>(left, right, 0, 320);
        // Each full 16-pixel segment steps exactly. A trailing 3-pixel segment gives v, v, v+1, in
        // the 3-pixel span and after the first 16 pixels of the 19-pixel one alike.
        for (int i = 0; i < s.length; ++i)
            EXPECT_EQ(target.depthAt(10 + i, 5), s.depths[i]) << s.length << " pixel " << i;
        // The span covers [left.x, right.x): the pixel before it and the right edge's own column
        // stay cleared.
        EXPECT_EQ(target.depthAt(9, 5), 0xFFFF);
        EXPECT_EQ(target.depthAt(10 + s.length, 5), 0xFFFF);
    }
}

TEST_F(SpanFiller, ClipsToColumnsAndDrawsEmptySpansNowhere)
{
    swr::SpanGradients g{};
    g.dZdx = One;
    // A pointer to the static template member, reused for every fill below.
    const auto fill = swr::RasterizerSubdivAffine::fillSpanSubdiv<swr::ShaderConfig<0, 0, 0, 1>>;
    swr::TriangleEdge left = EdgeAt(-20, 7, g);
    left.z = 0;
    fill(left, EdgeAt(40, 7, g), 5, 30);
    // The first pixel drawn has the values of column 5; the 16-pixel segment
    // from there is exact, the rest of 9 steps through 1/9.
    for (int x = 0; x < 40; ++x) {
        // z is 0 at x = -20, so column x holds x + 20. The segment from 5 to 20 is exact, and
        // later pixels may be off by one.
        if (x < 5 || x >= 30)
            EXPECT_EQ(target.depthAt(x, 7), 0xFFFF) << x;
        else
            EXPECT_NEAR(target.depthAt(x, 7), x + 20, x < 21 ? 0 : 1) << x;
    }
    target.clear(0, 0xFFFF);
    // Nothing may be drawn by an empty span, a reversed one (60 to 55), one wholly left of column
    // 0 or one wholly right of 320.
    fill(EdgeAt(50, 7, g), EdgeAt(50, 7, g), 0, 320);
    fill(EdgeAt(60, 7, g), EdgeAt(55, 7, g), 0, 320);
    fill(EdgeAt(-50, 7, g), EdgeAt(-10, 7, g), 0, 320);
    fill(EdgeAt(330, 7, g), EdgeAt(400, 7, g), 0, 320);
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(target.depthAt(x, 7), 0xFFFF) << x;
}

TEST_F(SpanFiller, VaryingsArePerspectiveCorrectAtSegmentStarts)
{
    // A 256-texel row whose texels are their own column numbers shows u.
    std::vector<std::uint16_t> row(256);
    for (int i = 0; i < 256; ++i)
        row[i] = static_cast<std::uint16_t>(i);
    swr::BindTexture(row.data(), 256, 1);
    swr::SetColorKey(0, 0);
    // u runs from 0 to 0.99 while w runs from 1 to 8 over 200 pixels.
    const double w0 = 1.0, w1 = 8.0, u0 = 0.0, u1 = 0.99;
    const int length = 200;
    swr::SpanGradients g{};
    // The gradients are truncated toward zero when converted to fixed point; exactAt uses these
    // truncated values, so their rounding is not counted against the filler.
    g.dInvWdx = static_cast<std::int32_t>((1 / w1 - 1 / w0) / length * One);
    g.dVaryingOverWdx[0] = static_cast<std::int32_t>((u1 / w1 - u0 / w0) / length * One);
    swr::TriangleEdge left = EdgeAt(0, 3, g);
    // Both u/w and v/w start at 0 with 1/w equal to 1.
    left.invW = One;
    left.varyingsOverW[0] = 0;
    left.varyingsOverW[1] = 0;
    swr::RasterizerSubdivAffine::fillSpanSubdiv<swr::ShaderConfig<1, 0, 0, 0>>(left, EdgeAt(length, 3, g), 0, 320);
    auto exactAt = [&g](int x) {
        // The plane of the 16.16 gradients as given.
        const double invW = (One + x * static_cast<double>(g.dInvWdx)) / One;
        const double uOverW = x * static_cast<double>(g.dVaryingOverWdx[0]) / One;
        return uOverW / invW * 255;
    };
    for (int x = 0; x < length; ++x) {
        // Exact at each segment's first pixel, a straight blend towards the
        // exact value just past the segment inside it.
        const int start = x - x % 16;
        const int end = std::min(start + 16, length);
        const double blend = exactAt(start) + (exactAt(end) - exactAt(start)) * (x - start) / (end - start);
        EXPECT_NEAR(target.pixel(x, 3), blend, 1.5) << x;
    }
}

// Endpoints are given in 16 units per pixel, and a pixel counts as drawn when it is nonzero.
class Lines : public ::testing::Test {
protected:
    std::vector<std::pair<int, int>> drawnPixels()
    {
        std::vector<std::pair<int, int>> drawn;
        // Scanning row-major yields pixels sorted by row, then column, which is the order the
        // expected lists use.
        for (int y = 0; y < RenderTarget::Height; ++y)
            for (int x = 0; x < RenderTarget::Width; ++x)
                if (target.pixel(x, y) != 0)
                    drawn.emplace_back(x, y);
        return drawn;
    }
    void line(int x0, int y0, int x1, int y1)
    {
        swr::GlobalState().rasterizer.rasterizeLine<swr::ShaderConfig<0, 0, 0, 0>>(ScreenVertex(16 * x0, 16 * y0),
                                                                                  ScreenVertex(16 * x1, 16 * y1));
    }
    RenderTarget target;
};

// From 5 to 9 on row 7 draws 6..9, while the reverse draws 5..8: the start pixel is excluded
// whichever way the line runs, and a zero-length line draws nothing.
TEST_F(Lines, PixelsFromStartExcludedToEndIncluded)
{
    using Pixels = std::vector<std::pair<int, int>>;
    const struct {
        int x0, y0, x1, y1;
        Pixels pixels; // sorted by row, then column
    } cases[] = {
        {5, 7, 9, 7, {{6, 7}, {7, 7}, {8, 7}, {9, 7}}},
        {9, 7, 5, 7, {{5, 7}, {6, 7}, {7, 7}, {8, 7}}},
        {0, 0, 3, 3, {{1, 1}, {2, 2}, {3, 3}}},
        {10, 0, 7, 10, {{9, 1}, {9, 2}, {9, 3}, {8, 4}, {8, 5}, {8, 6}, {7, 7}, {7, 8}, {7, 9}, {7, 10}}},
        {2, 3, 20, 9, {{3, 3},   {4, 3},   {5, 4},   {6, 4},   {7, 4},   {8, 5},   {9, 5},   {10, 5}, {11, 6},
                       {12, 6},  {13, 6},  {14, 7},  {15, 7},  {16, 7},  {17, 8},  {18, 8},  {19, 8}, {20, 9}}},
        {4, 4, 4, 4, {}},
    };
    for (const auto& c : cases) {
        target.clear(0, 0xFFFF);
        line(c.x0, c.y0, c.x1, c.y1);
        Pixels drawn;
        for (const auto& [x, y] : drawnPixels())
            drawn.emplace_back(x, y);
        EXPECT_EQ(drawn, c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
    // Both ends inside one pixel.
    target.clear(0, 0xFFFF);
    // 16 and 31 units both fall in pixel 1, so nothing is drawn.
    swr::GlobalState().rasterizer.rasterizeLine<swr::ShaderConfig<0, 0, 0, 0>>(ScreenVertex(16, 16),
                                                                              ScreenVertex(31, 31));
    EXPECT_TRUE(drawnPixels().empty());
}

TEST_F(Lines, ValuesReachTheEndExactly)
{
    swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
    // Depth runs from One at x = 0 to 11 * One at x = 10, so pixel x holds x + 1 and the start
    // pixel stays cleared.
    r.rasterizeLine<swr::ShaderConfig<0, 0, 0, 1>>(ScreenVertex(0, 16 * 3, One), ScreenVertex(16 * 10, 16 * 3, 11 * One));
    for (int x = 1; x <= 10; ++x)
        EXPECT_EQ(target.depthAt(x, 3), x + 1);
    EXPECT_EQ(target.depthAt(0, 3), 0xFFFF);

    // A coloured vertical line with equal ends keeps its colour.
    swr::ClipVertex a = ScreenVertex(16 * 50, 0), b = ScreenVertex(16 * 50, 16 * 30);
    // The colour varyings set to One, 0 and One should give full red and blue with no green,
    // 0xF81F in RGB565.
    for (swr::ClipVertex* v : {&a, &b}) {
        v->varyings[0] = One;
        v->varyings[1] = 0;
        v->varyings[2] = One;
    }
    r.rasterizeLine<swr::ShaderConfig<0, 1, 0, 0>>(a, b);
    for (int y = 1; y <= 30; ++y)
        EXPECT_EQ(target.pixel(50, y), 0xF81F) << y;
}

TEST_F(Lines, ClippedPixelByPixel)
{
    swr::Viewport(20, 30, 100, 100);
    // The line starts left of the viewport and ends above it, so only part of it lies inside.
    line(10, 50, 60, 10);
    for (const auto& [x, y] : drawnPixels()) {
        EXPECT_GE(x, 20);
        EXPECT_GE(y, 30);
    }
    EXPECT_FALSE(drawnPixels().empty());
    // Far beyond the buffers on both sides.
    target.clear(0, 0xFFFF);
    swr::Viewport(0, 0, RenderTarget::Width, RenderTarget::Height);
    // The line runs far outside the buffers on both ends yet crosses the screen, so some pixels
    // appear and none are written outside.
    line(-5000, -3000, 6000, 4000);
    EXPECT_FALSE(drawnPixels().empty());
    EXPECT_TRUE(target.guardsIntact());
}

} // namespace
