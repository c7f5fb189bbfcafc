#pragma once
// The renderer's benchmark scenes, each drawn as a game draws a frame: colour
// and depth cleared, the scene drawn, the frame copied out to a display
// buffer. Shared by the benchmark and by the test that holds their pixels.
//   (a) 500 rotated textured 32×32 quads in 2D, as the graphics device draws;
//   (b) a textured torus of 3,000 triangles drawn 8 times in perspective with
//       back faces culled, the camera orbiting through some copies; from a
//       mesh recorded once, or with its vertices streamed every frame;
//   (c) four full-screen textured quads (4× overdraw).
// Coloured vertices vary in colour across each polygon unless the scene is
// asked for one flat colour.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "swr/fixed_point.h"
#include "swr/front_end.h"
#include "swr/matrices.h"

namespace swr_scenes {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr float Pi = 3.14159265f;

// The pipeline's flags written as the decimal digits TCLZ (1101 = textured,
// coloured, unlit, depth-tested).
struct Pipeline {
    bool texture, colour, depth;
    static Pipeline of(int code) { return {code / 1000 % 10 != 0, code / 100 % 10 != 0, code % 10 != 0}; }
};

enum class Scene { A, AFlatColour, BRecorded, BStreamed, C, CFlatColour };

class Screen {
public:
    Screen() : colour(Width * Height, 0), depth(Width * Height, 0xFFFF), display(Width * Height, 0), texture(32 * 32)
    {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                texture[y * 32 + x] = ((x / 4 + y / 4) % 2) ? 0xF810 : static_cast<std::uint16_t>(x * 2048 + y * 33);
        swr::Reset(colour.data(), depth.data(), Width, Height);
    }
    void clear()
    {
        std::fill(colour.begin(), colour.end(), static_cast<std::uint16_t>(0x2104));
        std::fill(depth.begin(), depth.end(), static_cast<std::uint16_t>(0xFFFF));
    }
    void copyOut() { std::memcpy(display.data(), colour.data(), colour.size() * sizeof(colour[0])); }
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

    std::vector<std::uint16_t> colour, depth, display, texture;
};

// Sine and cosine from the renderer's own fixed-point table, so that the
// scenes are the same bits on every machine (libm's float functions may
// round differently from one to another).
inline float Sin(float radians) { return static_cast<float>(FixSin(swr::ToFixed(radians))) / 65536.0f; }
inline float Cos(float radians) { return static_cast<float>(FixCos(swr::ToFixed(radians))) / 65536.0f; }

// A colour factor between 0.25 and 1.0 that varies with n.
inline float Shade(int n) { return 0.25f + 0.25f * static_cast<float>(n % 4); }

// x, y, u, v, r, g, b, a per vertex: the graphics device's polygon vertex.
inline void Quad2D(float cx, float cy, float half, float angle, const Pipeline& p, int tint, bool flat)
{
    float data[32];
    const int stride = p.colour ? 8 : 4;
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    const float c = Cos(angle), s = Sin(angle);
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0] * half, y = corners[i][1] * half;
        float* v = data + stride * i;
        v[0] = cx + x * c - y * s;
        v[1] = cy + x * s + y * c;
        v[2] = corners[i][0] > 0 ? 1.0f : 0.0f;
        v[3] = corners[i][1] > 0 ? 0.0f : 1.0f;
        if (p.colour) {
            const int k = flat ? 0 : i;
            v[4] = flat ? 1.0f : Shade(tint + k);
            v[5] = flat ? 0.75f : Shade(tint + 2 * k + 1);
            v[6] = flat ? 0.5f : Shade(tint + 3 * k + 2);
            v[7] = 1.0f;
        }
    }
    swr::DrawArrays(swr::ModeTriangleFan, 4, data, 0, 0, p.texture ? 1 : 0, p.colour ? 1 : 0);
}

inline void SceneA(Screen& screen, const Pipeline& p, int frame, bool flat)
{
    screen.set2D();
    screen.bind(p);
    for (int i = 0; i < 500; ++i) {
        const float x = static_cast<float>((i * 37) % 300 + 10);
        const float y = static_cast<float>((i * 53) % 220 + 10);
        Quad2D(x, y, 16.0f, 0.01f * static_cast<float>(frame + i * 7), p, i, flat);
    }
}

inline void SceneC(Screen& screen, const Pipeline& p, int frame, bool flat)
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
            if (p.colour) {
                v[4] = flat ? 1.0f : Shade(i + k);
                v[5] = flat ? 1.0f : Shade(i + 2 * k + 1);
                v[6] = flat ? 1.0f : Shade(i + 3 * k + 2);
                v[7] = 1.0f;
            }
        }
        swr::DrawArrays(swr::ModeTriangleFan, 4, data, 0, 0, p.texture ? 1 : 0, p.colour ? 1 : 0);
    }
}

// A torus of 50 × 30 quads (3,000 triangles) as interleaved floats x, y, z,
// nx, ny, nz, u, v[, r, g, b, a], each triangle counter-clockwise seen from
// outside; colours follow the normal.
class Torus {
public:
    explicit Torus(bool coloured) : coloured_(coloured)
    {
        for (int i = 0; i < Rings; ++i)
            for (int j = 0; j < Sides; ++j) {
                vertex(i, j);
                vertex(i, j + 1);
                vertex(i + 1, j + 1);
                vertex(i, j);
                vertex(i + 1, j + 1);
                vertex(i + 1, j);
            }
    }
    int floatsPerVertex() const { return coloured_ ? 12 : 8; }
    int vertexCount() const { return static_cast<int>(data_.size()) / floatsPerVertex(); }
    void draw() const
    {
        swr::DrawArrays(swr::ModeTriangles, vertexCount(), data_.data(), 1, 1, 1, coloured_ ? 1 : 0);
    }
    int record() const
    {
        const int mesh = swr::AddMeshes(1);
        swr::BeginMesh(mesh);
        draw();
        swr::EndMesh();
        return mesh;
    }

private:
    static constexpr int Rings = 50, Sides = 30;

    void vertex(int i, int j)
    {
        const float major = 1.0f, minor = 0.4f;
        const float a = 2 * Pi * static_cast<float>(i) / Rings, b = 2 * Pi * static_cast<float>(j) / Sides;
        const float nx = Cos(a) * Cos(b), ny = Sin(a) * Cos(b), nz = Sin(b);
        const float values[] = {(major + minor * Cos(b)) * Cos(a),
                                (major + minor * Cos(b)) * Sin(a),
                                minor * Sin(b),
                                nx,
                                ny,
                                nz,
                                static_cast<float>(i) / Rings * 4,
                                static_cast<float>(j) / Sides,
                                0.5f + 0.5f * nx,
                                0.5f + 0.5f * ny,
                                0.5f + 0.5f * nz,
                                1.0f};
        data_.insert(data_.end(), values, values + floatsPerVertex());
    }

    bool coloured_;
    std::vector<float> data_;
};

// Eight copies of the torus around the orbiting camera, each drawn from the
// recorded mesh, or streamed from the torus's floats when mesh is −1.
inline void SceneB(Screen& screen, const Pipeline& p, int frame, const Torus& torus, int mesh)
{
    screen.bind(p);
    swr::CullFace(0x405);
    swr::Viewport(0, 0, Width, Height);
    swr::Perspective(60.0f, 4.0f / 3.0f, 0.5f, 100.0f);
    const float angle = 0.02f * static_cast<float>(frame);
    swr::LoadIdentity();
    swr::LookAt(4.5f * Cos(angle), 1.2f, 4.5f * Sin(angle), 0, 0, 0, 0, 1, 0);
    for (int k = 0; k < 8; ++k) {
        const float a = 2 * Pi * static_cast<float>(k) / 8;
        const float c = Cos(a * 3), s = Sin(a * 3);
        // Column-major: a rotation about x and a translation on a ring of radius 4.
        const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 4 * Cos(a), 0.3f * static_cast<float>(k % 3),
                             4 * Sin(a), 1};
        swr::PushMatrix();
        swr::MultMatrix(m);
        if (mesh >= 0)
            swr::DrawMeshes(mesh, 1);
        else
            torus.draw();
        swr::PopMatrix();
    }
}

// Draws frames of one scene in one pipeline.
class SceneRun {
public:
    SceneRun(Scene scene, int pipelineCode)
        : scene_(scene), pipeline_(Pipeline::of(pipelineCode)), torus_(pipeline_.colour),
          mesh_(scene == Scene::BRecorded ? torus_.record() : -1)
    {
    }
    void frame(int n)
    {
        screen.clear();
        switch (scene_) {
        case Scene::A: SceneA(screen, pipeline_, n, false); break;
        case Scene::AFlatColour: SceneA(screen, pipeline_, n, true); break;
        case Scene::BRecorded:
        case Scene::BStreamed: SceneB(screen, pipeline_, n, torus_, mesh_); break;
        case Scene::C: SceneC(screen, pipeline_, n, false); break;
        case Scene::CFlatColour: SceneC(screen, pipeline_, n, true); break;
        }
        screen.copyOut();
    }

    Screen screen;

private:
    Scene scene_;
    Pipeline pipeline_;
    Torus torus_;
    int mesh_;
};

} // namespace swr_scenes
