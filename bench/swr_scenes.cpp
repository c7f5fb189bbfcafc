// Frame rate and fill rate of the software renderer at 320×240 on one core:
//   (a) 500 rotated textured 32×32 quads in 2D, as the graphics device draws;
//   (b) a textured torus of 3,000 triangles drawn 8 times in perspective with
//       back-face culling, the camera orbiting through some copies;
//   (c) four full-screen textured quads (4× overdraw);
// each in the pipelines 0000, 0001, 1001 and 1101 (texture, colour, light,
// depth). Filled pixels are the pixels the triangles cover (depth-rejected
// ones included), counted once per scene outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "swr/front_end.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 240;
const float Pi = 3.14159265f;

struct Pipeline {
    bool texture, colour, depth;
};

// The pipeline's flags written as the decimal digits TCLZ (1101 = textured,
// coloured, unlit, depth-tested).
Pipeline PipelineOf(int code)
{
    return {code / 1000 % 10 != 0, code / 100 % 10 != 0, code % 10 != 0};
}

class Screen {
public:
    Screen() : colour(Width * Height, 0), depth(Width * Height, 0xFFFF), texture(32 * 32)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                texture[y * 32 + x] = ((x / 4 + y / 4) % 2) ? 0xF810 : static_cast<std::uint16_t>(x * 2048 + y * 33);
        swr::Reset(colour.data(), depth.data(), Width, Height);
    }
    void frameStart() { std::memset(depth.data(), 0xFF, depth.size() * sizeof(depth[0])); }
    void bind(const Pipeline& p)
    {
        swr::BindTexture(p.texture ? texture.data() : nullptr, 32, 32);
        swr::SetColorKey(0xF810, 1);
        swr::EnableDepthTest(p.depth ? 1 : 0);
    }
    void set2D()
    {
        swr::CullFace(0x404);
        swr::LoadIdentity();
        swr::EnableDepthTest(0);
        swr::Viewport(0, 0, Width, Height);
        swr::Ortho(0, Width, Height, 0, -1.0f, 1.0f);
    }

    std::vector<std::uint16_t> colour, depth, texture;
};

// x, y, u, v, r, g, b, a per vertex: the graphics device's polygon vertex.
void Quad2D(float cx, float cy, float half, float angle, bool textured, bool coloured)
{
    float data[32];
    const int stride = coloured ? 8 : 4;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] * half, y = corners[i][1] * half;
        float* v = data + stride * i;
        v[0] = cx + x * c - y * s;
        v[1] = cy + x * s + y * c;
        v[2] = corners[i][0] > 0 ? 1.0f : 0.0f;
        v[3] = corners[i][1] > 0 ? 0.0f : 1.0f;
        if (coloured) {
            v[4] = 1.0f;
            v[5] = 0.75f;
            v[6] = 0.5f;
            v[7] = 1.0f;
        }
    }
    swr::DrawArrays(swr::ModeTriangleFan, 4, data, 0, 0, textured ? 1 : 0, coloured ? 1 : 0);
}

void SceneA(Screen& screen, const Pipeline& p, int frame)
{
    screen.set2D();
    screen.bind(p);
    for (int i = 0; i < 500; ++i) {
        const float x = static_cast<float>((i * 37) % 300 + 10);
        const float y = static_cast<float>((i * 53) % 220 + 10);
        Quad2D(x, y, 16.0f, 0.01f * static_cast<float>(frame + i * 7), p.texture, p.colour);
    }
}

void SceneC(Screen& screen, const Pipeline& p, int frame)
{
    screen.set2D();
    screen.bind(p);
    for (int i = 0; i < 4; ++i) {
        float data[32];
        const int stride = p.colour ? 8 : 4;
        const float corners[4][2] = {{0, 0}, {0, Height}, {Width, Height}, {Width, 0}};
        for (int k = 0; k < 4; ++k) {
            float* v = data + stride * k;
            v[0] = corners[k][0];
            v[1] = corners[k][1];
            v[2] = corners[k][0] / 64.0f + 0.01f * static_cast<float>(i + frame % 7);
            v[3] = corners[k][1] / 64.0f;
            if (p.colour)
                v[4] = v[5] = v[6] = v[7] = 1.0f;
        }
        swr::DrawArrays(swr::ModeTriangleFan, 4, data, 0, 0, p.texture ? 1 : 0, p.colour ? 1 : 0);
    }
}

// A torus of 50 × 30 quads (3,000 triangles) recorded once per pipeline.
int RecordTorus(bool coloured)
{
    const int rings = 50, sides = 30;
    const float major = 1.0f, minor = 0.4f;
    std::vector<float> data;
    auto vertex = [&](int i, int j) {
        const float a = 2 * Pi * static_cast<float>(i) / rings, b = 2 * Pi * static_cast<float>(j) / sides;
        const float nx = std::cos(a) * std::cos(b), ny = std::sin(a) * std::cos(b), nz = std::sin(b);
        const float values[] = {(major + minor * std::cos(b)) * std::cos(a), (major + minor * std::cos(b)) * std::sin(a),
                                minor * std::sin(b), nx, ny, nz,
                                static_cast<float>(i) / rings * 4, static_cast<float>(j) / sides,
                                0.5f + 0.5f * nx, 0.5f + 0.5f * ny, 0.5f + 0.5f * nz, 1.0f};
        data.insert(data.end(), values, values + (coloured ? 12 : 8));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
        }
    const int mesh = swr::AddMeshes(1);
    swr::BeginMesh(mesh);
    const int floats = coloured ? 12 : 8;
    swr::DrawArrays(swr::ModeTriangles, static_cast<int>(data.size()) / floats, data.data(), 1, 1, 1, coloured ? 1 : 0);
    swr::EndMesh();
    return mesh;
}

void SceneB(Screen& screen, const Pipeline& p, int frame, int mesh)
{
    screen.bind(p);
    swr::CullFace(0x405);
    swr::Viewport(0, 0, Width, Height);
    swr::Perspective(60.0f, 4.0f / 3.0f, 0.5f, 100.0f);
    const float angle = 0.02f * static_cast<float>(frame);
    swr::LoadIdentity();
    swr::LookAt(4.5f * std::cos(angle), 1.2f, 4.5f * std::sin(angle), 0, 0, 0, 0, 1, 0);
    for (int k = 0; k < 8; ++k) {
        const float a = 2 * Pi * static_cast<float>(k) / 8;
        const float c = std::cos(a * 3), s = std::sin(a * 3);
        // Column-major: a rotation about x and a translation on a ring of radius 4.
        const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 4 * std::cos(a), 0.3f * static_cast<float>(k % 3), 4 * std::sin(a), 1};
        swr::PushMatrix();
        swr::MultMatrix(m);
        swr::DrawMeshes(mesh, 1);
        swr::PopMatrix();
    }
}

// Counts the pixels the triangles of one frame cover, drawing each triangle
// alone into a scratch buffer.
class PixelCounter : public swr::IRasterizer {
public:
    PixelCounter() : colour(Width * Height, 0), depth(Width * Height, 0xFFFF) {}
    int varyingCount() const override { return swr::GlobalState().rasterizer.varyingCount(); }
    void setClipRect(int, int, int, int) override {}
    void drawTriangle(const swr::ClipVertex& a, const swr::ClipVertex& b, const swr::ClipVertex& c) override
    {
        swr::RenderState& s = swr::GlobalState();
        std::uint16_t* savedColour = s.colourBuffer;
        std::uint16_t* savedDepth = s.depthBuffer;
        s.colourBuffer = colour.data();
        s.depthBuffer = depth.data();
        s.rasterizer.rasterizeTriangle<swr::ShaderConfig<0, 0, 0, 0>>(a, b, c);
        s.colourBuffer = savedColour;
        s.depthBuffer = savedDepth;
        // Only the rows the triangle spans can hold its pixels.
        const int top = std::max(std::min({a.y, b.y, c.y}) >> 4, 0);
        const int bottom = std::min((std::max({a.y, b.y, c.y}) >> 4) + 1, Height);
        for (int i = top * Width; i < bottom * Width; ++i) {
            pixels += colour[i] != 0;
            colour[i] = 0;
        }
    }
    void drawLine(const swr::ClipVertex&, const swr::ClipVertex&) override {}
    void drawPoint(const swr::ClipVertex&) override {}

    std::vector<std::uint16_t> colour, depth;
    long pixels = 0;
};

template <class Draw>
long CountPixels(Draw draw)
{
    PixelCounter counter;
    swr::GeometryStage& stage = swr::GlobalState().geometryStage;
    swr::IRasterizer* bound = stage.rasterizer;
    stage.rasterizer = &counter;
    draw();
    stage.rasterizer = bound;
    return counter.pixels;
}

void Report(benchmark::State& state, long pixelsPerFrame)
{
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["Mpixels/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(pixelsPerFrame) / 1e6, benchmark::Counter::kIsRate);
    state.counters["pixels/frame"] = static_cast<double>(pixelsPerFrame);
}

// Times frames of one scene: the depth buffer emptied, then the scene drawn.
template <class Draw>
void RunFrames(benchmark::State& state, Screen& screen, Draw draw)
{
    const long pixels = CountPixels([&] { draw(0); });
    int frame = 0;
    for (auto _ : state) {
        screen.frameStart();
        draw(frame++);
        benchmark::DoNotOptimize(screen.colour.data());
    }
    Report(state, pixels);
}

void BM_SceneA(benchmark::State& state)
{
    Screen screen;
    const Pipeline p = PipelineOf(static_cast<int>(state.range(0)));
    RunFrames(state, screen, [&](int frame) { SceneA(screen, p, frame); });
}

void BM_SceneB(benchmark::State& state)
{
    Screen screen;
    const Pipeline p = PipelineOf(static_cast<int>(state.range(0)));
    const int mesh = RecordTorus(p.colour);
    RunFrames(state, screen, [&](int frame) { SceneB(screen, p, frame, mesh); });
}

void BM_SceneC(benchmark::State& state)
{
    Screen screen;
    const Pipeline p = PipelineOf(static_cast<int>(state.range(0)));
    RunFrames(state, screen, [&](int frame) { SceneC(screen, p, frame); });
}

// The textured span fill alone: one screen-filling triangle pair per frame.
void BM_TexturedSpanFill(benchmark::State& state)
{
    Screen screen;
    const Pipeline p = PipelineOf(static_cast<int>(state.range(0)));
    RunFrames(state, screen, [&](int) {
        screen.set2D();
        screen.bind(p);
        const float coloured[] = {0, 0, 0, 0, 1, 1, 1, 1, 0, Height, 0, 3, 1, 1, 1, 1,
                                  Width, Height, 5, 3, 1, 1, 1, 1, Width, 0, 5, 0, 1, 1, 1, 1};
        const float plain[] = {0, 0, 0, 0, 0, Height, 0, 3, Width, Height, 5, 3, Width, 0, 5, 0};
        swr::DrawArrays(swr::ModeTriangleFan, 4, p.colour ? coloured : plain, 0, 0, 1, p.colour ? 1 : 0);
    });
}

} // namespace

BENCHMARK(BM_SceneA)->ArgName("pipeline")->Arg(0)->Arg(1)->Arg(1001)->Arg(1101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneB)->ArgName("pipeline")->Arg(0)->Arg(1)->Arg(1001)->Arg(1101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneC)->ArgName("pipeline")->Arg(0)->Arg(1)->Arg(1001)->Arg(1101)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TexturedSpanFill)->ArgName("pipeline")->Arg(1000)->Arg(1001)->Arg(1101)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
