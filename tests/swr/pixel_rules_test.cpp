// The per-pixel rules (depth test, texel, colour key, combine) as every form
// of every pipeline applies them: point, line, affine and subdivided
// triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "swr/fixed_point.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"
#include "tests/swr/fixed_one.h"
#include "tests/swr/render_target.h"

namespace {

int ConfigIndex(int t, int c, int l, int z) { return 8 * t + 4 * c + 2 * l + z; }

// A vertex at screen pixel (x, y) carrying the varyings of a configuration:
// u, v when textured, r, g, b when coloured, the intensity when lit.
swr::ClipVertex Carrying(int x, int y, int config, std::int32_t z, std::int32_t u, std::int32_t v,
                         std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t intensity)
{
    swr::ClipVertex out = ScreenVertex(16 * x, 16 * y, z);
    int slot = 0;
    if (config & 8) {
        out.varyings[slot++] = u;
        out.varyings[slot++] = v;
    }
    if (config & 4) {
        out.varyings[slot++] = r;
        out.varyings[slot++] = g;
        out.varyings[slot++] = b;
    }
    if (config & 2)
        out.varyings[slot++] = intensity;
    return out;
}

// The textured and coloured combine written out, for a single texel.
std::uint16_t PixelRulesOf(int, std::uint16_t texel, std::int32_t r, std::int32_t g, std::int32_t b)
{
    const std::uint32_t r8 = (texel >> 11) << 3, g8 = (texel >> 3) & 0xFC, b8 = (texel & 0x1F) << 3;
    const auto ur = static_cast<std::uint32_t>(r), ug = static_cast<std::uint32_t>(g);
    const auto ub = static_cast<std::uint32_t>(b);
    return static_cast<std::uint16_t>((((r8 * ur) >> 19) << 11) + (((g8 * ug) >> 18) << 5) + ((b8 * ub) >> 19));
}

// Draws a triangle through one pipeline, the screen cut into pieces of the
// given width by the clip rectangle (rows of at most that many pixels).
void DrawInPieces(int config, const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c,
                  int pieceWidth)
{
    swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
    for (int x = 0; x < RenderTarget::Width; x += pieceWidth) {
        swr::Viewport(x, 0, pieceWidth, RenderTarget::Height);
        (r.*swr::TriangleRoutineFor(config))(a, b, c);
    }
    swr::Viewport(0, 0, RenderTarget::Width, RenderTarget::Height);
}

enum class Form { Point, Line, Affine, Subdivided };

// Draws the pixel (or a small shape covering it) at (10, 10) with constant
// values through one form of one pipeline.
void DrawThrough(Form form, int config, std::int32_t z, std::int32_t u, std::int32_t v, std::int32_t r,
                 std::int32_t g, std::int32_t b, std::int32_t intensity)
{
    swr::RasterizerSubdivAffine& rasterizer = swr::GlobalState().rasterizer;
    auto at = [&](int x, int y) { return Carrying(x, y, config, z, u, v, r, g, b, intensity); };
    switch (form) {
    case Form::Point:
        (rasterizer.*swr::PointRoutineFor(config))(at(10, 10));
        break;
    case Form::Line:
        (rasterizer.*swr::LineRoutineFor(config))(at(9, 10), at(12, 10));
        break;
    case Form::Affine:
    case Form::Subdivided:
        rasterizer.subdivide = form == Form::Subdivided;
        (rasterizer.*swr::TriangleRoutineFor(config))(at(8, 8), at(8, 14), at(14, 8));
        rasterizer.subdivide = false;
        break;
    }
}

constexpr Form AllForms[] = {Form::Point, Form::Line, Form::Affine, Form::Subdivided};

class PixelRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        texels.assign(64, 0);
        for (int i = 0; i < 64; ++i)
            texels[i] = static_cast<std::uint16_t>(0x0841 * (i % 8) + 0x100 * (i / 8) + 1);
        bindTexture(8, 8);
        swr::SetColorKey(0, 0);
    }
    void bindTexture(int w, int h) { swr::BindTexture(texels.data(), w, h); }

    RenderTarget target;
    std::vector<std::uint16_t> texels;
};

TEST_F(PixelRules, CombineOfEveryConfiguration)
{
    // A white texel where the combine examples want one: u = v = 0.5 reads
    // column 3 of stored row 4.
    const std::uint16_t sampled = 0xFFFF;
    const struct {
        int t, c, l;
        std::int32_t r, g, b, intensity;
        std::uint16_t expected;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0xFFFF},
        {0, 1, 0, One, One, One, 0, 0xFFFF},
        {0, 1, 0, One, 0, 0, 0, 0xF800},
        {0, 1, 0, 0, 0, 0, 0, 0x0000},
        {0, 1, 0, One / 2, One / 2, One / 2, 0, 0x7BEF},
        {0, 1, 0, 0, 0, 2 * One, 0, 0x003F}, // factors above 1.0 carry into the next field
        {0, 0, 1, 0, 0, 0, 128 * One, 0x7BEF},
        {0, 0, 1, 0, 0, 0, 255 * One, 0xFFFF},
        {0, 0, 1, 0, 0, 0, 300 * One, 0xFFFF},
        {0, 0, 1, 0, 0, 0, One - 1, 0x0000},
        {0, 0, 1, 0, 0, 0, -40 * One, 0x0000},
        {0, 1, 1, One, One, One, 255 * One, 0xFFFF},
        {0, 1, 1, One, 0, One, 128 * One, 0x780F},
        {1, 0, 0, 0, 0, 0, 0, sampled},
        {1, 0, 1, 0, 0, 0, 3 * One, sampled}, // the texel unchanged by the intensity
        {1, 1, 0, One, One, One, 0, sampled},
        {1, 1, 0, One, 0, 0, 0, 0xF800},
        {1, 1, 1, One, One, One, 255 * One, 0xF7DE},
    };
    texels[4 * 8 + 3] = sampled;
    for (const auto& c : cases) {
        for (int z = 0; z < 2; ++z) {
            const int config = ConfigIndex(c.t, c.c, c.l, z);
            for (Form form : AllForms) {
                target.clear(0x1111, 0xFFFF);
                DrawThrough(form, config, 0x100000, One / 2, One / 2, c.r, c.g, c.b, c.intensity);
                EXPECT_EQ(target.pixel(10, 10), c.expected)
                    << "configuration " << config << " form " << static_cast<int>(form);
                EXPECT_EQ(target.depthAt(10, 10), z ? 0x10 : 0xFFFF) << "configuration " << config;
            }
        }
    }
}

TEST_F(PixelRules, TextureColourFactorOneReproducesEveryTexel)
{
    for (int i = 0; i < 64; ++i)
        texels[i] = static_cast<std::uint16_t>(i * 1031 + 7);
    // The last column and the first stored row are never sampled.
    for (int row = 1; row < 8; ++row)
        for (int column = 0; column < 7; ++column) {
            target.clear(0, 0xFFFF);
            const std::int32_t u = (column * One + One / 2) / 7;
            const std::int32_t v = ((7 - row) * One + One / 2) / 7;
            DrawThrough(Form::Point, ConfigIndex(1, 1, 0, 0), 0, u, v, One, One, One, 0);
            EXPECT_EQ(target.pixel(10, 10), texels[row * 8 + column]) << row << "," << column;
        }
}

TEST_F(PixelRules, LargeFlatColouredTrianglesCombineLikePoints)
{
    // Large triangles of one colour take their textured combine from a table:
    // it must give what the point rule gives, carries included.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
    for (int run = 0; run < 300; ++run) {
        const auto texel = static_cast<std::uint16_t>(next());
        std::fill(texels.begin(), texels.end(), texel);
        const std::int32_t red = static_cast<std::int32_t>(next() % (2 * One)), green = static_cast<std::int32_t>(next() % (2 * One)),
                           blue = static_cast<std::int32_t>(next() % (2 * One));
        const bool keyed = run % 10 == 0;
        swr::SetColorKey(keyed ? texel : static_cast<std::uint16_t>(texel ^ 1), 1);
        const int config = ConfigIndex(1, 1, 0, run % 2);
        target.clear(0x5A5A, 0xFFFF);
        DrawThrough(Form::Point, config, 0, 0, 0, red, green, blue, 0);
        const std::uint16_t expected = target.pixel(10, 10);
        EXPECT_EQ(expected, keyed ? 0x5A5A : PixelRulesOf(config, texel, red, green, blue));
        target.clear(0x5A5A, 0xFFFF);
        auto at = [&](int x, int y) { return Carrying(x, y, config, 0, 0, 0, red, green, blue, 0); };
        (r.*swr::TriangleRoutineFor(config))(at(0, 0), at(0, 40), at(40, 0));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x + y < 39; ++x)
                ASSERT_EQ(target.pixel(x, y), expected) << run << " at " << x << "," << y;
    }
    swr::SetColorKey(0, 0);
}

TEST_F(PixelRules, TexturedCombineWrapsOverTheFactorsWholeRange)
{
    // Factors anywhere in 32 bits, negative ones included: the combine keeps
    // the low bits of the channel products, wrapping.
    std::uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) | (seed << 16);
    };
    const int config = ConfigIndex(1, 1, 0, 0);
    for (int run = 0; run < 2000; ++run) {
        const auto texel = static_cast<std::uint16_t>(next());
        std::fill(texels.begin(), texels.end(), texel);
        const auto red = static_cast<std::int32_t>(next()), green = static_cast<std::int32_t>(next()),
                   blue = static_cast<std::int32_t>(next());
        DrawThrough(Form::Point, config, 0, 0, 0, red, green, blue, 0);
        ASSERT_EQ(target.pixel(10, 10), PixelRulesOf(config, texel, red, green, blue))
            << std::hex << texel << " " << red << " " << green << " " << blue;
    }
}

TEST_F(PixelRules, LongTexturedRowsDrawAsShortOnes)
{
    // Rows of a textured, coloured triangle give the same pixels and depths
    // whether drawn whole or cut into short pieces by the clip rectangle:
    // over keyed texels, failed depth tests, sloped and level depth.
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (auto& t : texels)
        t = static_cast<std::uint16_t>(next());
    for (int i = 0; i < 64; i += 3)
        texels[i] = 0xF81F;
    swr::SetColorKey(0xF81F, 1);
    std::vector<std::uint16_t> depths(RenderTarget::Width * RenderTarget::Height);
    for (auto& d : depths)
        d = static_cast<std::uint16_t>(0x3000 + next() % 0x2000);
    auto draw = [&](int config, std::int32_t z0, std::int32_t z1, int pieceWidth) {
        for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i) {
            target.colour()[i] = 0x1234;
            target.depth()[i] = depths[static_cast<std::size_t>(i)];
        }
        auto at = [&](int x, int y, std::int32_t z, std::int32_t u, std::int32_t v, std::int32_t c) {
            return Carrying(x, y, config, z, u, v, c, swr::WrapMul(c, 3), -c, 0);
        };
        const swr::ClipVertex a = at(3, 2, z0, -One, 0, One / 3);
        const swr::ClipVertex b = at(20, 200, z1, 3 * One, 5 * One / 2, 0x7000000);
        const swr::ClipVertex c = at(310, 90, z0 + z1 / 2, 9 * One, -One, -5 * One);
        DrawInPieces(config, a, b, c, pieceWidth);
        std::vector<std::uint16_t> out(target.colour(), target.colour() + RenderTarget::Width * RenderTarget::Height);
        out.insert(out.end(), target.depth(), target.depth() + RenderTarget::Width * RenderTarget::Height);
        return out;
    };
    for (int z = 0; z < 2; ++z)
        for (const std::int32_t slope : {0, 0x1000000}) {
            const int config = ConfigIndex(1, 1, 0, z);
            EXPECT_EQ(draw(config, 0x38000000, 0x38000000 + slope, RenderTarget::Width),
                      draw(config, 0x38000000, 0x38000000 + slope, 8))
                << "configuration " << config << " depth slope " << slope;
        }
    swr::SetColorKey(0, 0);
}

TEST_F(PixelRules, ARowTexturedFromItsOwnPixelsDrawsPixelByPixel)
{
    // The texture is the top row of the triangle, each pixel reading the one
    // halfway to the row's start: it sees what that pixel became. The rows
    // below read the finished row, in whichever order the pieces come. (The
    // colour varies: a triangle of one colour takes its combine from a table.)
    constexpr int Top = 30;
    swr::BindTexture(target.colour() + Top * RenderTarget::Width, RenderTarget::Width, 1);
    const int config = ConfigIndex(1, 1, 0, 0);
    auto at = [&](int x, int y) {
        return Carrying(x, y, config, 0, x * One / 2 / (RenderTarget::Width - 1), 0, One / 2 + 100 * x, 3 * One / 4,
                        One / 3 + 50 * y, 0);
    };
    auto draw = [&](int pieceWidth) {
        for (int i = 0; i < RenderTarget::Width * RenderTarget::Height; ++i)
            target.colour()[i] = static_cast<std::uint16_t>(i * 2654435761u >> 16);
        DrawInPieces(config, at(0, Top), at(0, 200), at(300, Top), pieceWidth);
        return std::vector<std::uint16_t>(target.colour(), target.colour() + RenderTarget::Width * RenderTarget::Height);
    };
    EXPECT_EQ(draw(RenderTarget::Width), draw(1));
}

TEST_F(PixelRules, TextureAddressing)
{
    const int textured = ConfigIndex(1, 0, 0, 0);
    const struct {
        std::int32_t u, v;
        int column, row;
    } cases[] = {
        {One / 2, One / 2, 3, 4}, {0, 0, 0, 7},         {One, One, 0, 7},           {0xFFFF, 0, 6, 7},
        {0, 0xFFFF, 0, 1},        {-One / 2, 0, 3, 7},  {5 * One + One / 2, 0, 3, 7},
    };
    for (const auto& c : cases) {
        target.clear(0, 0xFFFF);
        DrawThrough(Form::Point, textured, 0, c.u, c.v, 0, 0, 0, 0);
        EXPECT_EQ(target.pixel(10, 10), texels[c.row * 8 + c.column]) << c.u << "," << c.v;
    }
    bindTexture(1, 1);
    DrawThrough(Form::Point, textured, 0, 0x1234, 0xABCD, 0, 0, 0, 0);
    EXPECT_EQ(target.pixel(10, 10), texels[0]);
}

TEST_F(PixelRules, DepthTestAndColourKey)
{
    for (Form form : AllForms) {
        const int depthTested = ConfigIndex(0, 0, 0, 1);
        // Equal depth passes and rewrites; a larger one is rejected.
        target.clear(0, 0x0040);
        DrawThrough(form, depthTested, 0x400000, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(target.pixel(10, 10), 0xFFFF);
        EXPECT_EQ(target.depthAt(10, 10), 0x40);
        target.clear(0, 0x0040);
        DrawThrough(form, depthTested, 0x410000, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(target.pixel(10, 10), 0);
        EXPECT_EQ(target.depthAt(10, 10), 0x40);

        // A keyed texel writes its depth but no colour; with the key
        // disabled it is drawn like any other.
        swr::SetColorKey(texels[4 * 8 + 3], 1);
        target.clear(0x2222, 0xFFFF);
        DrawThrough(form, ConfigIndex(1, 0, 0, 1), 0x200000, One / 2, One / 2, 0, 0, 0, 0);
        EXPECT_EQ(target.pixel(10, 10), 0x2222);
        EXPECT_EQ(target.depthAt(10, 10), 0x20);
        swr::SetColorKey(texels[4 * 8 + 3], 0x100);
        DrawThrough(form, ConfigIndex(1, 0, 0, 1), 0x200000, One / 2, One / 2, 0, 0, 0, 0);
        EXPECT_EQ(target.pixel(10, 10), texels[4 * 8 + 3]);
        swr::SetColorKey(0, 0);
    }
}

TEST_F(PixelRules, ClipRectangleAndScanLineMask)
{
    swr::Viewport(10, 20, 30, 40);
    swr::RasterizerSubdivAffine& r = swr::GlobalState().rasterizer;
    const auto point = swr::PointRoutineFor(ConfigIndex(0, 0, 0, 0));
    const struct {
        int x, y;
        bool drawn;
    } points[] = {{39, 59, true}, {40, 30, false}, {20, 60, false}, {10, 20, true}, {15, 19, false}, {9, 25, false}};
    for (const auto& p : points) {
        target.clear(0, 0xFFFF);
        (r.*point)(ScreenVertex(16 * p.x + 15, 16 * p.y + 7));
        EXPECT_EQ(target.pixel(p.x, p.y) != 0, p.drawn) << p.x << "," << p.y;
    }

    swr::Viewport(0, 0, RenderTarget::Width, RenderTarget::Height);
    for (int offset = 0; offset < 2; ++offset) {
        r.scanLineMask = 1;
        r.scanLineOffset = offset;
        target.clear(0, 0xFFFF);
        for (const bool subdivided : {false, true}) {
            r.subdivide = subdivided;
            r.rasterizeTriangle<swr::ShaderConfig<0, 0, 0, 0>>(ScreenVertex(0, 0), ScreenVertex(0, 320),
                                                               ScreenVertex(320, 0));
            r.rasterizeLine<swr::ShaderConfig<0, 0, 0, 0>>(ScreenVertex(16 * 100, 0), ScreenVertex(16 * 100, 16 * 20));
        }
        r.subdivide = false;
        for (int y = 0; y < 20; ++y) {
            EXPECT_EQ(target.pixel(1, y) != 0, y < 19 && (y + offset) % 2 == 0) << y;
            EXPECT_EQ(target.pixel(100, y) != 0, y > 0 && (y + offset) % 2 == 0) << y;
        }
    }
    r.scanLineMask = 0;
    r.scanLineOffset = 0;
}

} // namespace
