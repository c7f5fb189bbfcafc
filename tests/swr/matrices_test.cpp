/*
 * Checks the matrix calls of the fixed-point front end against double-precision references:
 * orthographic, frustum and perspective projections, look-at views, the model-view stack, and the
 * setters for culling, colour key and viewport. Each test starts from a 320×240 target set by
 * swr::Reset, with the stack at level 0 holding identity. References are built row-major in
 * doubles and compared element by element after scaling by 65536. Results are read straight from
 * the global render state: projection, modelView by level, the rasterizer's clip bounds and
 * geometry-stage fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "swr/front_end.h"
#include "swr/matrices.h"
#include "swr/render_state.h"

namespace {

using Reference = std::vector<double>; // 16 elements, row-major

// The state holds 16.16 values, hence the scale by 65536. Tolerance is relative to the wanted
// value plus an absolute floor, so zero elements are judged by the floor alone; with both at 0 the
// match must be exact.
void ExpectNear(const std::int32_t* actual, const Reference& expected, double relative, double absolute)
{
    for (int i = 0; i < 16; ++i) {
        const double want = expected[i] * 65536.0;
        EXPECT_NEAR(actual[i], want, std::fabs(want) * relative + absolute) << "element " << i;
    }
}

// The standard glOrtho matrix, written row by row.
Reference OrthoReference(double l, double r, double b, double t, double n, double f)
{
    return {2 / (r - l), 0, 0, -(r + l) / (r - l), 0, 2 / (t - b), 0, -(t + b) / (t - b),
            0,           0, -2 / (f - n), -(f + n) / (f - n), 0, 0, 0, 1};
}

Reference FrustumReference(double l, double r, double b, double t, double n, double f)
{
    // The standard glFrustum matrix, row by row.
    return {2 * n / (r - l), 0, (r + l) / (r - l), 0, 0, 2 * n / (t - b), (t + b) / (t - b), 0,
            0, 0, -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0};
}

Reference PerspectiveReference(double fovy, double aspect, double n, double f)
{
    // Converts the half angle from degrees to radians and takes its cotangent, as gluPerspective
    // does.
    const double cot = 1 / std::tan(fovy / 2 * std::acos(-1.0) / 180);
    return {cot / aspect, 0, 0, 0, 0, cot, 0, 0, 0, 0, -(f + n) / (f - n), -2 * f * n / (f - n), 0, 0, -1, 0};
}

Reference LookAtReference(const double eye[3], const double centre[3], const double up[3])
{
    double f[3], s[3], u[3];
    for (int k = 0; k < 3; ++k)
        f[k] = centre[k] - eye[k];
    auto normalise = [](double* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int k = 0; k < 3; ++k)
            v[k] /= length;
    };
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    // Side is forward × up and the true up is side × forward, so the rows s, u, −f form a rotation
    // as in gluLookAt.
    cross(f, up, s);
    normalise(s);
    cross(s, f, u);
    Reference m(16, 0.0);
    for (int k = 0; k < 3; ++k) {
        m[k] = s[k];
        m[4 + k] = u[k];
        m[8 + k] = -f[k];
    }
    for (int row = 0; row < 3; ++row)
        m[4 * row + 3] = -(m[4 * row] * eye[0] + m[4 * row + 1] * eye[1] + m[4 * row + 2] * eye[2]);
    m[15] = 1;
    return m;
}

class Matrices : public ::testing::Test {
protected:
    void SetUp() override
    {
        swr::Reset(colour, depth, 320, 240);
        swr::GlobalState().modelViewTop = 0;
        swr::LoadIdentity();
    }
    std::uint16_t colour[320 * 240] = {};
    std::uint16_t depth[320 * 240] = {};
    swr::RenderState& state = swr::GlobalState();
};

TEST_F(Matrices, OrthoAgainstReference)
{
    // Worked check: 2/320 · 65536 = 409.6 gives 0x199, and 2/(0 − 240) · 65536 = −546.13 gives
    // −0x222, both truncated toward zero. −(320 + 0)/320 gives −1, and −(0 + 240)/(0 − 240) gives
    // +1.
    swr::Ortho(0, 320, 240, 0, -1, 1);
    const std::int32_t* p = state.projection;
    EXPECT_EQ(p[0], 0x199);
    EXPECT_EQ(p[3], -0x10000);
    EXPECT_EQ(p[5], -0x222);
    EXPECT_EQ(p[7], 0x10000);
    EXPECT_EQ(p[10], -0x10000);
    EXPECT_EQ(p[11], 0);
    EXPECT_EQ(p[15], 0x10000);
    swr::Ortho(-50, 700, -20, 30, 0.5f, 100.0f);
    ExpectNear(p, OrthoReference(-50, 700, -20, 30, 0.5, 100), 1e-3, 1.5);
}

TEST_F(Matrices, FrustumAndPerspectiveAgainstReference)
{
    swr::Frustum(-2.0f, 2.0f, -1.5f, 1.5f, 1.0f, 500.0f);
    ExpectNear(state.projection, FrustumReference(-2, 2, -1.5, 1.5, 1, 500), 1e-3, 1.5);
    // The half angle's sine and cosine come from a table with 4096 steps
    // to the turn.
    for (const double fovy : {30.0, 60.0, 90.0, 120.0}) {
        swr::Perspective(static_cast<float>(fovy), 4.0f / 3.0f, 0.5f, 1000.0f);
        ExpectNear(state.projection, PerspectiveReference(fovy, 4.0 / 3.0, 0.5, 1000), 1e-2, 1.5);
    }
    // Far planes beyond 32768 units keep the depth range the right way round.
    swr::Perspective(60.0f, 1.0f, 1.0f, 40000.0f);
    // −(f + n)/(f − n) = −40001/39999 ≈ −1.00005, so element 10 sits within 16 of −0x10000.
    EXPECT_LT(state.projection[10], -0x10000 + 16);
    EXPECT_GT(state.projection[10], -0x10000 - 16);
    EXPECT_LT(state.projection[11], 0);
    // With far at 50000 both depth terms, −2/50001 and −49999/50001, must stay negative.
    swr::Ortho(0, 320, 240, 0, -1.0f, 50000.0f);
    EXPECT_LT(state.projection[10], 0);
    EXPECT_LT(state.projection[11], 0);
    swr::Frustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 32768.0f);
    EXPECT_LT(state.projection[10], 0);
}

TEST_F(Matrices, DegenerateProjectionsGiveIdentity)
{
    std::int32_t identity[16];
    swr::IdentityMatrix(identity);
    // Near equal to far, zero aspect, zero field of view, and left equal to right. The unary +
    // turns each captureless lambda into a function pointer so the initializer list has one
    // element type.
    for (const auto& call : {+[] { swr::Perspective(60.0f, 1.0f, 5.0f, 5.0f); },
                             +[] { swr::Perspective(60.0f, 0.0f, 1.0f, 100.0f); },
                             +[] { swr::Perspective(0.0f, 1.0f, 1.0f, 100.0f); },
                             +[] { swr::Ortho(5, 5, 0, 240, -1.0f, 1.0f); }}) {
        // A non-identity frustum is loaded first, so an identity result shows the degenerate call
        // overwrote the projection.
        swr::Frustum(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 10.0f);
        call();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(state.projection[i], identity[i]) << i;
    }
}

TEST_F(Matrices, LookAtAgainstReference)
{
    const struct {
        double eye[3], centre[3], up[3];
    } cameras[] = {{{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
                   {{3, 4, -2}, {1, -1, 2}, {0, 1, 0}},
                   {{10, 2, 10}, {0, 0, 0}, {0, 0.5, 0}},
                   // 181 units and more from the target.
                   {{0, 50, 300}, {0, 0, 0}, {0, 1, 0}},
                   {{-2000, 300, 1500}, {10, 0, -5}, {0, 1, 0}}};
    for (const auto& c : cameras) {
        swr::LookAt(static_cast<float>(c.eye[0]), static_cast<float>(c.eye[1]), static_cast<float>(c.eye[2]),
                    static_cast<float>(c.centre[0]), static_cast<float>(c.centre[1]),
                    static_cast<float>(c.centre[2]), static_cast<float>(c.up[0]), static_cast<float>(c.up[1]),
                    static_cast<float>(c.up[2]));
        const Reference expected = LookAtReference(c.eye, c.centre, c.up);
        // The sum of absolute eye coordinates bounds the eye's distance from the origin and scales
        // the translation tolerance.
        const double distance = std::fabs(c.eye[0]) + std::fabs(c.eye[1]) + std::fabs(c.eye[2]);
        const std::int32_t* m = state.modelView[0];
        for (int i = 0; i < 16; ++i) {
            // In row-major order, elements 3, 7 and 11 form the translation column.
            const bool translation = i % 4 == 3 && i < 12;
            // The rotation carries the reciprocal square root's error; the
            // translation multiplies it by the distance of the eye.
            const double tolerance = translation ? 65536.0 * distance * 3e-3 + 8 : 65536.0 * 3e-3 + 8;
            EXPECT_NEAR(m[i], expected[i] * 65536.0, tolerance) << "element " << i << " eye " << c.eye[0];
        }
    }
    // Eye on the target: no direction, a zero rotation.
    swr::LookAt(1, 2, 3, 1, 2, 3, 0, 1, 0);
    // Elements 0 to 10 cover the three rotation rows and the x and y translations.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(state.modelView[0][i], 0) << i;
}

TEST_F(Matrices, LookAtFromTheEdgeOfTheNumberRangeKeepsUnitRows)
{
    // The view direction's squares add up past a signed 64-bit sum.
    swr::LookAt(-32768, -32768, -32768, 0, 0, 0, 0, 0, 1);
    const std::int32_t* m = state.modelView[0];
    // Each rotation row must still have unit length, within 0.01 on the sum of squares.
    for (int row = 0; row < 3; ++row) {
        double squared = 0;
        for (int k = 0; k < 3; ++k)
            squared += std::pow(m[row * 4 + k] / 65536.0, 2);
        EXPECT_NEAR(squared, 1.0, 0.01) << "row " << row;
    }
}

TEST_F(Matrices, StackMultiplyPushAndPop)
{
    // Column-major translation by (2, 3, 4) and a scale by 2.
    const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    swr::MultMatrix(translate);
    swr::PushMatrix();
    swr::MultMatrix(scale);
    EXPECT_EQ(state.modelViewTop, 1);
    // Translate then scale gives T·S: the diagonal becomes 2 and the translation column stays (2,
    // 3, 4). The zero tolerances demand exact values.
    ExpectNear(state.modelView[1], {2, 0, 0, 2, 0, 2, 0, 3, 0, 0, 2, 4, 0, 0, 0, 1}, 0, 0);
    swr::PopMatrix();
    ExpectNear(state.modelView[0], {1, 0, 0, 2, 0, 1, 0, 3, 0, 0, 1, 4, 0, 0, 0, 1}, 0, 0);

    // Three pushes and four pops: the extra pop at level 0 leaves the top at 0.
    for (int i = 0; i < 3; ++i)
        swr::PushMatrix();
    for (int i = 0; i < 4; ++i)
        swr::PopMatrix();
    EXPECT_EQ(state.modelViewTop, 0);

    // Pushing past the 16th level is refused and the top stays the last level.
    for (int i = 0; i < 40; ++i)
        swr::PushMatrix();
    EXPECT_EQ(state.modelViewTop, swr::MatrixStackDepth - 1);
    swr::MultMatrix(scale);
    // Only level 15 took the scale. Level 14 still holds the translation copied up by the pushes.
    ExpectNear(state.modelView[15], {2, 0, 0, 2, 0, 2, 0, 3, 0, 0, 2, 4, 0, 0, 0, 1}, 0, 0);
    ExpectNear(state.modelView[14], {1, 0, 0, 2, 0, 1, 0, 3, 0, 0, 1, 4, 0, 0, 0, 1}, 0, 0);
}

TEST_F(Matrices, StateSetters)
{
    const struct {
        int face, mode;
    } faces[] = {{0x404, 2}, {0x405, 1}, {0x408, 0}, {0, 0}};
    for (const auto& f : faces) {
        swr::CullFace(f.face);
        EXPECT_EQ(state.geometryStage.cullMode, f.mode) << f.face;
    }
    // The colour key turns on only when bit 0 of the second argument is set: 0x100 leaves it off
    // and 0x101 turns it on.
    swr::SetColorKey(0x1234, 0x100);
    EXPECT_EQ(state.colorKey, 0x1234);
    EXPECT_EQ(state.colorKeyOn, 0);
    swr::SetColorKey(0x1234, 0x101);
    EXPECT_EQ(state.colorKeyOn, 1);

    // The clip rectangle is clamped to 0..90, since −10 + 100 = 90. The centre −10 + 50 = 40 is
    // stored as 16.16. The half sizes come from the unclamped 100 × 100.
    swr::Viewport(-10, -10, 100, 100);
    const swr::RasterizerSubdivAffine& r = state.rasterizer;
    EXPECT_EQ(r.xmin, 0);
    EXPECT_EQ(r.ymin, 0);
    EXPECT_EQ(r.xmax, 90);
    EXPECT_EQ(r.ymax, 90);
    EXPECT_EQ(state.geometryStage.centreX, 40 << 16);
    EXPECT_EQ(state.geometryStage.centreY, 40 << 16);
    EXPECT_EQ(state.geometryStage.halfWidth, 50);
    EXPECT_EQ(state.geometryStage.halfHeight, 50);

    // The clip rectangle never leaves the render target.
    swr::Viewport(300, 200, 100, 100);
    EXPECT_EQ(r.xmax, 320);
    EXPECT_EQ(r.ymax, 240);
    // An origin far past the target gives an empty rectangle, with minimum and maximum both at the
    // width.
    swr::Viewport(0x7ffffff0, 0x7ffffff0, 0x7fffffff, 0x7fffffff);
    EXPECT_EQ(r.xmin, 320);
    EXPECT_EQ(r.xmax, 320);
    // After a reset to 160 × 100, clamping follows the new target size.
    swr::Reset(colour, depth, 160, 100);
    swr::Viewport(0, 0, 320, 240);
    EXPECT_EQ(r.xmax, 160);
    EXPECT_EQ(r.ymax, 100);
}

} // namespace
