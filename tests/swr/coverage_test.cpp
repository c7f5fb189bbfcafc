// Which pixels the triangle rasterizer fills, against a brute-force
// reference of the fill rule: pixel (x, y) is sampled at (16x, 16y) in 28.4;
// it belongs to the triangle when the sample lies between the top vertex
// (inclusive) and the bottom one (exclusive), and between the left boundary
// (inclusive) and the right one (exclusive) of its row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "tests/swr/render_target.h"

namespace {

struct Point {
    std::int64_t x, y;
};
using Triangle = std::array<Point, 3>;

std::int64_t DoubledArea(const Triangle& t)
{
    return (t[2].y - t[0].y) * (t[0].x - t[1].x) - (t[0].y - t[1].y) * (t[2].x - t[0].x);
}

// The boundaries of row py: the sample x must satisfy lo <= 16x < hi, with
// lo = loNum / loDen and hi = hiNum / hiDen. False when the row misses.
struct RowSpan {
    std::int64_t loNum, loDen, hiNum, hiDen;
};

bool ReferenceRow(const Triangle& t, int py, RowSpan* span)
{
    if (DoubledArea(t) <= 15)
        return false;
    const std::int64_t Y = 16 * py;
    std::int64_t num[2], den[2];
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        Point a = t[i], b = t[(i + 1) % 3];
        if (a.y > b.y)
            std::swap(a, b);
        if (a.y == b.y || Y < a.y || Y >= b.y)
            continue;
        if (found == 2)
            return false;
        num[found] = a.x * (b.y - a.y) + (b.x - a.x) * (Y - a.y);
        den[found] = b.y - a.y;
        ++found;
    }
    if (found != 2)
        return false;
    const bool firstLower = num[0] * den[1] < num[1] * den[0];
    const int lo = firstLower ? 0 : 1;
    *span = {num[lo], den[lo], num[1 - lo], den[1 - lo]};
    return true;
}

bool InSpan(const RowSpan& s, int px)
{
    const std::int64_t X = 16 * px;
    return X * s.loDen >= s.loNum && X * s.hiDen < s.hiNum;
}

bool Covered(const Triangle& t, int px, int py)
{
    RowSpan span;
    return ReferenceRow(t, py, &span) && InSpan(span, px);
}

// The positive-area order of a triangle.
Triangle Oriented(Triangle t)
{
    if (DoubledArea(t) < 0)
        std::swap(t[0], t[2]);
    return t;
}

// Draws a triangle whose colour factors (where the pipeline has them) are 1.0.
template <class Config>
void Rasterize(const Triangle& t)
{
    swr::ClipVertex v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = ScreenVertex(static_cast<std::int32_t>(t[i].x), static_cast<std::int32_t>(t[i].y));
        for (int k = 0; k < 3 && Config::Color; ++k)
            v[i].varyings[Config::ColorSlot + k] = 0x10000;
    }
    swr::GlobalState().rasterizer.rasterizeTriangle<Config>(v[0], v[1], v[2]);
}

class Coverage : public ::testing::Test {
protected:
    // Pixels of the target drawn (non-zero) against the reference within the
    // clip rectangle; returns the number of pixels drawn.
    int expectMatches(const Triangle& t, const char* what)
    {
        const swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
        int drawn = 0, mismatches = 0;
        for (int y = 0; y < RenderTarget::Height; ++y) {
            RowSpan span;
            const bool row = ReferenceRow(t, y, &span);
            for (int x = 0; x < RenderTarget::Width; ++x) {
                const bool inClip = x >= r.xmin && x < r.xmax && y >= r.ymin && y < r.ymax;
                const bool expected = inClip && row && InSpan(span, x);
                const bool actual = target.pixel(x, y) != 0;
                drawn += actual;
                if (expected != actual && ++mismatches <= 5)
                    ADD_FAILURE() << what << ": pixel " << x << "," << y << " expected " << expected << " for ("
                                  << t[0].x << "," << t[0].y << ") (" << t[1].x << "," << t[1].y << ") ("
                                  << t[2].x << "," << t[2].y << ")";
            }
        }
        return drawn;
    }

    RenderTarget target;
};

std::vector<Triangle> TriangleTable()
{
    std::vector<Triangle> table = {
        {{{0, 0}, {0, 64}, {64, 0}}},                 // the 10-pixel corner
        {{{0, 0}, {0, 4}, {4, 0}}},                   // doubled area 16
        {{{0, 0}, {-1, 5}, {3, 0}}},                  // doubled area 15
        {{{8, 8}, {400, 8}, {200, 300}}},             // flat top
        {{{200, 8}, {8, 300}, {400, 300}}},           // flat bottom
        {{{16, 16}, {16, 480}, {160, 16}}},           // edges on sample points
        {{{5, 3}, {3001, 1601}, {3002, 1600}}},       // sliver
        {{{100, 100}, {101, 3000}, {102, 100}}},      // vertical sliver
        {{{-500, -300}, {900, 4000}, {5200, 100}}},   // crosses the top-left corner
        {{{4000, 3500}, {5500, 4200}, {4800, 3000}}}, // crosses the bottom-right corner
        {{{-200000, -100000}, {300000, 50000}, {1000, 400000}}}, // far outside on all sides
        {{{-524000, 1000}, {524000, 1100}, {0, 1900}}},         // wide beyond both sides
        {{{2000, -500000}, {2100, 500000}, {2400, 0}}},         // tall beyond top and bottom
        {{{-20, -20}, {-4, -20}, {-12, -1}}},                   // wholly off the screen
    };
    std::mt19937 random(5);
    for (int i = 0; i < 150; ++i) {
        Triangle t;
        const int spread = (i % 3 == 0) ? 60000 : 6000;
        for (Point& p : t) {
            p.x = static_cast<std::int64_t>(random() % (2 * spread)) - spread / 4;
            p.y = static_cast<std::int64_t>(random() % (2 * spread)) - spread / 4;
        }
        table.push_back(t);
    }
    return table;
}

TEST_F(Coverage, MatchesReferenceOnEveryPath)
{
    const std::uint16_t texel[4] = {0x1234, 0x1234, 0x1234, 0x1234};
    const struct {
        int xmin, ymin, w, h;
    } clips[] = {{0, 0, 320, 240}, {37, 21, 200, 150}};
    for (const auto& clip : clips) {
        for (const Triangle& raw : TriangleTable()) {
            const Triangle t = Oriented(raw);
            for (int variant = 0; variant < 4; ++variant) {
                target.reset();
                swr::Viewport(clip.xmin, clip.ymin, clip.w, clip.h);
                swr::BindTexture(const_cast<std::uint16_t*>(texel), 2, 2);
                swr::SetColorKey(0, 0);
                swr::GlobalState().rasterizer.subdivide = variant >= 2;
                if (variant % 2 == 0)
                    Rasterize<swr::ShaderConfig<0, 0, 0, 0>>(t);
                else
                    Rasterize<swr::ShaderConfig<1, 1, 0, 1>>(t);
                expectMatches(t, variant >= 2 ? "subdivided" : "affine");
                ASSERT_FALSE(HasFailure());
            }
        }
    }
    EXPECT_TRUE(target.guardsIntact());
}

TEST_F(Coverage, CornerTriangleAndVertexOrder)
{
    const Triangle corner = {{{0, 0}, {0, 64}, {64, 0}}};
    Rasterize<swr::ShaderConfig<0, 0, 0, 0>>(corner);
    EXPECT_EQ(expectMatches(corner, "corner"), 10);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.pixel(x, 0), 0xFFFF);
    EXPECT_EQ(target.pixel(0, 3), 0xFFFF);
    EXPECT_EQ(target.pixel(1, 3), 0);

    // The negative-area order and a triangle on one row draw nothing.
    target.reset();
    Rasterize<swr::ShaderConfig<0, 0, 0, 0>>({{{64, 0}, {0, 64}, {0, 0}}});
    Rasterize<swr::ShaderConfig<0, 0, 0, 1>>({{{0, 32}, {100, 32}, {50, 32}}});
    Rasterize<swr::ShaderConfig<0, 0, 0, 0>>({{{0, 0}, {-1, 5}, {3, 0}}});
    EXPECT_EQ(expectMatches({{{0, 0}, {0, 0}, {0, 0}}}, "nothing"), 0);

    target.reset();
    Rasterize<swr::ShaderConfig<0, 0, 0, 0>>({{{0, 0}, {0, 4}, {4, 0}}});
    EXPECT_EQ(target.pixel(0, 0), 0xFFFF);
}

// Each triangle drawn alone; returns how often each pixel was drawn.
std::vector<int> FanCounts(RenderTarget& target, const std::vector<Triangle>& fan)
{
    std::vector<int> counts(RenderTarget::Width * RenderTarget::Height, 0);
    for (const Triangle& t : fan) {
        target.clear(0, 0xFFFF);
        Rasterize<swr::ShaderConfig<0, 0, 0, 0>>(t);
        for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i)
            counts[i] += target.colour()[i] != 0;
    }
    return counts;
}

TEST_F(Coverage, FansFillSharedEdgesOnce)
{
    std::mt19937 random(3);
    int tested = 0;
    for (int polygon = 0; polygon < 60; ++polygon) {
        // A convex polygon: points on an ellipse at sorted random angles.
        const double cx = 1000 + random() % 3000, cy = 800 + random() % 2200;
        const double rx = 50 + random() % 3000, ry = 50 + random() % 2000;
        std::vector<double> angles(3 + random() % 9);
        for (double& a : angles)
            a = (random() % 100000) / 100000.0 * 2 * std::acos(-1.0);
        std::sort(angles.begin(), angles.end());
        std::vector<Point> ring;
        for (double a : angles)
            ring.push_back({static_cast<std::int64_t>(cx + rx * std::cos(a)),
                            static_cast<std::int64_t>(cy + ry * std::sin(a))});
        const Point inner = {static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)};
        // Rounding can bend nearly straight corners inwards: keep strictly
        // convex rings only, so that both fans tile the polygon.
        bool convex = true;
        for (std::size_t i = 0; i < ring.size(); ++i)
            convex = convex && DoubledArea({{inner, ring[i], ring[(i + 1) % ring.size()]}}) < 0 &&
                     DoubledArea({{ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]}}) < 0;
        if (!convex)
            continue;

        std::vector<Triangle> aroundInner, fromFirst;
        for (std::size_t i = 0; i < ring.size(); ++i)
            aroundInner.push_back(Oriented({{inner, ring[i], ring[(i + 1) % ring.size()]}}));
        for (std::size_t i = 1; i + 1 < ring.size(); ++i)
            fromFirst.push_back(Oriented({{ring[0], ring[i], ring[i + 1]}}));

        ++tested;
        for (const auto* fan : {&aroundInner, &fromFirst}) {
            const std::vector<int> counts = FanCounts(target, *fan);
            for (int y = 0; y < RenderTarget::Height; ++y)
                for (int x = 0; x < RenderTarget::Width; ++x) {
                    int expected = 0;
                    for (const Triangle& t : *fan)
                        expected += Covered(t, x, y);
                    ASSERT_LE(expected, 1) << "reference overlaps at " << x << "," << y;
                    ASSERT_EQ(counts[x + y * RenderTarget::Width], expected) << x << "," << y;
                }
        }
    }
    EXPECT_GT(tested, 20);
}

// Stands between the geometry stage and the rasterizer: checks every
// triangle handed over against the reference and counts the pixels drawn.
class CheckingRasterizer : public swr::IRasterizer {
public:
    explicit CheckingRasterizer(RenderTarget& target)
        : target_(target), counts(RenderTarget::Width * RenderTarget::Height, 0)
    {
    }
    int varyingCount() const override { return swr::GlobalState().rasterizer.varyingCount(); }
    void setClipRect(int, int, int, int) override {}
    void drawTriangle(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) override
    {
        ++triangles;
        const Triangle t = {{{a.x, a.y}, {b.x, b.y}, {c.x, c.y}}};
        EXPECT_GE(DoubledArea(t), 0);
        for (const swr::ClipVertex* v : {&a, &b, &c}) {
            // Clipped to the viewport, within the precision of the clip
            // parameters, and in front of the near plane.
            EXPECT_GE(v->x, -16 * 16);
            EXPECT_LE(v->x, 16 * (RenderTarget::Width + 16));
            EXPECT_GE(v->y, -16 * 16);
            EXPECT_LE(v->y, 16 * (RenderTarget::Height + 16));
            EXPECT_GE(v->z, -0x200000);
        }
        target_.clear(0, 0xFFFF);
        swr::GlobalState().rasterizer.rasterizeTriangle<swr::ShaderConfig<0, 0, 0, 0>>(a, b, c);
        for (int y = 0; y < RenderTarget::Height; ++y)
            for (int x = 0; x < RenderTarget::Width; ++x) {
                const bool drawn = target_.pixel(x, y) != 0;
                EXPECT_EQ(drawn, Covered(t, x, y)) << x << "," << y;
                counts[x + y * RenderTarget::Width] += drawn;
            }
    }
    void drawLine(const swr::ClipVertex&, const swr::ClipVertex&) override {}
    void drawPoint(const swr::ClipVertex&) override {}

    int triangles = 0;

private:
    RenderTarget& target_;

public:
    std::vector<int> counts;
};

TEST_F(Coverage, ClippedByNearPlaneAndScreen)
{
    CheckingRasterizer checking(target);
    swr::GeometryStage& stage = swr::GlobalState().geometryStage;
    swr::IRasterizer* const bound = stage.rasterizer;
    stage.rasterizer = &checking;

    swr::Perspective(70.0f, 4.0f / 3.0f, 1.0f, 100.0f);
    swr::GlobalState().modelViewTop = 0;
    swr::LookAt(0.3f, 2.0f, 0.0f, 0.0f, 1.5f, -10.0f, 0.0f, 1.0f, 0.0f);
    swr::CullFace(0);
    // A ground quad reaching behind the camera and far beyond the screen's
    // sides, as a fan of two triangles, and a wall crossing the near plane.
    const float ground[] = {-40, 0, 30, 0, 0, 40, 0, 30, 0, 0, 40, 0, -60, 0, 0, -40, 0, -60, 0, 0};
    swr::DrawArrays(swr::ModeTriangleFan, 4, ground, 1, 0, 0, 0);
    const int groundTriangles = checking.triangles;
    const float wall[] = {-3, -2, 5, 0, 0, 3, -2, -5, 0, 0, 3, 6, -5, 0, 0, -3, 6, 5, 0, 0};
    std::vector<int> groundCounts = checking.counts;
    std::fill(checking.counts.begin(), checking.counts.end(), 0);
    swr::DrawArrays(swr::ModeTriangleFan, 4, wall, 1, 0, 0, 0);
    stage.rasterizer = bound;

    EXPECT_GT(groundTriangles, 2);
    EXPECT_GE(checking.triangles - groundTriangles, 2);
    int groundPixels = 0;
    for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i) {
        ASSERT_LE(groundCounts[i], 1) << i;
        ASSERT_LE(checking.counts[i], 1) << i;
        groundPixels += groundCounts[i];
    }
    EXPECT_GT(groundPixels, 10000);
}

} // namespace
