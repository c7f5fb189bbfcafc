#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scene3d/triangle_tests.h"

namespace {

struct TriangleCorners {
  Vector3 v0, v1, v2;
};

// The nine-float form of a triangle.
struct NineFloats {
  float f[9];
  explicit NineFloats(const TriangleCorners& t)
      : f{t.v0.x, t.v0.y, t.v0.z, t.v1.x, t.v1.y, t.v1.z, t.v2.x, t.v2.y, t.v2.z} {}
};

MeshVertex VertexAt(const Vector3& p) {
  MeshVertex v;
  StoreVector(p, v.position);
  return v;
}

// The triangle in the z = 0 plane most cases use.
const TriangleCorners kUnitTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

void ExpectVector(const Vector3& got, const Vector3& want, const char* what) {
  EXPECT_FLOAT_EQ(got.x, want.x) << what;
  EXPECT_FLOAT_EQ(got.y, want.y) << what;
  EXPECT_FLOAT_EQ(got.z, want.z) << what;
}

}  // namespace

TEST(VectorNormalisation, OnlyVectorsWithALengthAreScaled) {
  struct Case {
    Vector3 in, out;
  };
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}},
      {{0, 0, -2}, {0, 0, -1}},
      // Squared length 1e-8 and 0: not above 1e-7, left as they are.
      {{1e-4f, 0, 0}, {1e-4f, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      // Squared length just above 1e-7 is scaled to unit length.
      {{3.2e-4f, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 n = Normalized(c.in);
    ExpectVector(n, c.out, "normalised");
  }
}

TEST(TriangleTests, PointPlaneSideClassifiesByTolerance) {
  const Vector3 normal{0, 0, 1}, onPlane{5, 5, 2};
  struct Case {
    float z;
    int side;
  };
  // Distances 0.5, 1 (exactly the tolerance), 3, -0.5, -1, -3.
  const Case cases[] = {{2.5f, 1}, {3, 0}, {5, 2}, {1.5f, 1}, {1, 0}, {-1, 0}};
  for (const Case& c : cases) {
    float d = 99;
    EXPECT_EQ(PointPlaneSide({0, 0, c.z}, normal, onPlane, 1.0f, d), c.side) << c.z;
    EXPECT_FLOAT_EQ(d, c.z - 2) << c.z;
  }
}

TEST(TriangleTests, PointInPolygonByAngleSum) {
  const Vector3 tri[3] = {kUnitTriangle.v0, kUnitTriangle.v1, kUnitTriangle.v2};
  const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  struct Case {
    const Vector3* polygon;
    int n;
    Vector3 p;
    int inside;
  };
  const Case cases[] = {
      {tri, 3, {0.2f, 0.2f, 0}, 1},
      {tri, 3, {0.8f, 0.8f, 0}, 0},
      {tri, 3, {0.2f, 0.2f, 0.01f}, 1},  // just off the plane, still a full turn
      {tri, 3, {0.2f, 0.2f, 1}, 0},      // far above: the angles shrink
      {tri, 3, {0, 0, 0}, 0},            // on a vertex: its two angles count 0
      {tri, 3, {0.5f, 0, 0}, 1},         // on an edge: π from that edge
      {square, 4, {1, 1, 0}, 1},
      {square, 4, {3, 1, 0}, 0},
      {square, 0, {1, 1, 0}, 0},
      {square, -2, {1, 1, 0}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointInPolygon(c.p, c.polygon, c.n), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;

  // Points on an edge: where the edge's cosine rounds past -1 the angle and
  // so the sum are NaN, and the point counts as outside.
  struct OnEdge {
    float k;
    bool pastMinusOne;
  };
  for (const OnEdge& e : {OnEdge{0.0137f, false}, OnEdge{0x1.f9096cp-4f, true}}) {
    const Vector3 edgeOnly[3] = {{-e.k, -0.7f * e.k, 0}, {e.k, 0.7f * e.k, 0}, {0, 5, 0}};
    const Vector3 a = edgeOnly[0], b = edgeOnly[1];
    const float cosine = Dot(a, b) / (std::sqrt(Dot(a, a)) * std::sqrt(Dot(b, b)));
    ASSERT_EQ(cosine < -1.0f, e.pastMinusOne) << e.k;
    EXPECT_EQ(PointInPolygon({0, 0, 0}, edgeOnly, 3), e.pastMinusOne ? 0 : 1) << e.k;
  }
}

TEST(TriangleTests, BoxTriangleOverlapSeparatingAxes) {
  const Vector3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};  // box [-1, 1]³ around the centre
  struct Case {
    const char* what;
    Vector3 centre;
    TriangleCorners t;
    int overlap;
  };
  const Case cases[] = {
      {"triangle inside", {0, 0, 0}, {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, 1},
      {"far along x", {5, 0, 0}, {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}}, 0},
      {"face touches a vertex", {0, 0, 0}, {{1, 0, 0}, {3, 0, 0}, {2, 1, 0}}, 1},
      {"just past the face", {0, 0, 0}, {{1.001f, 0, 0}, {3, 0, 0}, {2, 1, 0}}, 0},
      {"large triangle through the box", {0, 0, 0}, {{-10, -10, 0.5f}, {10, -10, 0.5f}, {0, 10, 0.5f}}, 1},
      // Long edge x + y = 3 passes the corner (1, 1): only z × edge separates.
      {"edge passes the corner", {0, 0, 0}, {{3, 0, 0}, {0, 3, 0}, {3, 3, 0}}, 0},
      {"edge touches the corner", {0, 0, 0}, {{2, 0, 0}, {0, 2, 0}, {3, 3, 0}}, 1},
      // Tilted plane x + y + z = 3.1 just off the corner (1, 1, 1).
      {"face plane just off the corner", {0, 0, 0}, {{3.1f, 0, 0}, {0, 3.1f, 0}, {0, 0, 3.1f}}, 0},
      {"face plane cuts the corner", {0, 0, 0}, {{2.9f, 0, 0}, {0, 2.9f, 0}, {0, 0, 2.9f}}, 1},
      {"degenerate point inside", {0, 0, 0}, {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, 1},
      {"degenerate point outside", {0, 0, 0}, {{1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}}, 0},
      {"collinear through the box", {0, 0, 0}, {{-3, 0, 0}, {0, 0, 0}, {3, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    const MeshVertex v0 = VertexAt(c.t.v0), v1 = VertexAt(c.t.v1), v2 = VertexAt(c.t.v2);
    EXPECT_EQ(BoxTriangleOverlap(c.centre, ax, ay, az, &v0, &v1, &v2), c.overlap) << c.what;
  }

  // An oriented box: half axes along the diagonals, reach 1 along each.
  const float h = std::sqrt(0.5f);
  const Vector3 d1{h, h, 0}, d2{-h, h, 0};
  const MeshVertex near0 = VertexAt({0.9f, 0, -1}), near1 = VertexAt({0.9f, 0, 1}), near2 = VertexAt({5, 0, 0});
  EXPECT_EQ(BoxTriangleOverlap({0, 0, 0}, d1, d2, az, &near0, &near1, &near2), 1);
  const MeshVertex far0 = VertexAt({1.5f, 0, -1}), far1 = VertexAt({1.5f, 0, 1}), far2 = VertexAt({5, 0, 0});
  EXPECT_EQ(BoxTriangleOverlap({0, 0, 0}, d1, d2, az, &far0, &far1, &far2), 0);
}

TEST(TriangleTests, RayTriangleHitFactors) {
  struct Case {
    const char* what;
    TriangleCorners t;
    Vector3 p0, p1;
    float factor;
  };
  const Case cases[] = {
      {"ahead", kUnitTriangle, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, 1},
      {"behind the origin", kUnitTriangle, {0.2f, 0.2f, -1}, {0.2f, 0.2f, -2}, -1},
      {"beyond the second point", kUnitTriangle, {0.2f, 0.2f, 4}, {0.2f, 0.2f, 3}, 4},
      {"outside the triangle", kUnitTriangle, {0.8f, 0.8f, 1}, {0.8f, 0.8f, 0}, 0},
      {"on an edge", kUnitTriangle, {0.5f, 0, 2}, {0.5f, 0, 1}, 2},
      {"on a vertex", kUnitTriangle, {1, 0, 2}, {1, 0, 1}, 2},
      {"slanted", kUnitTriangle, {0, 0, 2}, {0.1f, 0.1f, 1}, 2},
      {"origin in the triangle", kUnitTriangle, {0.2f, 0.2f, 0}, {0.2f, 0.2f, 1}, 0},
      {"parallel above", kUnitTriangle, {0.2f, 0.2f, 1}, {0.3f, 0.2f, 1}, 0},
      {"inside the plane", kUnitTriangle, {-1, 0.2f, 0}, {2, 0.2f, 0}, 0},
      {"no direction", kUnitTriangle, {0.2f, 0.2f, 1}, {0.2f, 0.2f, 1}, 0},
      {"collinear vertices", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}, 0},
      {"repeated vertex", {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {0, 0.5f, 1}, {0, 0.5f, 0}, 0},
      // The barycentric denominator rounds to 0 (NaN coordinates): no hit.
      {"sliver of no area", {{0, 0, 0}, {1e-20f, 0, 0}, {0, 1e-20f, 0}}, {0, 0, 1}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    const NineFloats t(c.t);
    EXPECT_FLOAT_EQ(RayTriangleHit(t.f, c.p0, c.p1), c.factor) << c.what;
  }
}

TEST(TriangleTests, EdgeTestPointFollowsTheEdgeAwayFromB) {
  struct Case {
    Vector3 a, b, p, point;
  };
  const Case cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {0, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {15, 1, 0}, {0, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {-1, 1, 0}, {-0.1f, 0, 0}},
      {{0, 0, 0}, {10, 0, 0}, {-5, 1, 0}, {-0.5f, 0, 0}},
      // Parameter 5 against length 1: length ≤ parameter² gives B.
      {{0, 0, 0}, {1, 0, 0}, {-5, 0, 0}, {1, 0, 0}},
      {{2, 2, 2}, {2, 2, 2}, {9, 9, 9}, {2, 2, 2}},  // no edge: A
  };
  for (const Case& c : cases) ExpectVector(EdgeTestPoint(c.a, c.b, c.p), c.point, "edge point");
}

TEST(TriangleTests, SphereTrianglesHitStraddlesThePlane) {
  struct Case {
    const char* what;
    TriangleCorners t;
    Vector3 centre;
    int n;
    float radius;
    int hit;
  };
  const TriangleCorners big{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
  const Case cases[] = {
      {"centre above the inside", kUnitTriangle, {0.2f, 0.2f, 0.5f}, 3, 1, 1},
      {"centre below the inside", kUnitTriangle, {0.2f, 0.2f, -0.5f}, 3, 1, 1},
      {"exactly the radius away", kUnitTriangle, {0.2f, 0.2f, 1}, 3, 1, 0},
      {"not reaching the plane", kUnitTriangle, {0.2f, 0.2f, 2}, 3, 1, 0},
      // Projected centre outside: the edge points decide.
      {"near the first vertex", big, {-0.5f, -0.5f, 0}, 3, 1, 1},
      {"beside the middle of an edge", big, {5, -0.5f, 0}, 3, 1, 0},
      {"near another vertex", big, {10.5f, -0.2f, 0}, 3, 1, 1},
      {"no polygon vertices", kUnitTriangle, {0.2f, 0.2f, 0.5f}, 0, 1, 0},
      {"more vertices than a triangle", kUnitTriangle, {0.2f, 0.2f, 0.5f}, 7, 1, 1},
      // A triangle without area keeps its zero normal: every sphere
      // straddles, the edge points decide.
      {"degenerate, far above", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0.1f, 0.1f, 5}, 3, 1, 0},
      {"degenerate on a vertex", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0.1f, 0.1f, 0}, 3, 1, 1},
  };
  for (const Case& c : cases) {
    const NineFloats t(c.t);
    EXPECT_EQ(SphereTrianglesHit(t.f, c.centre, c.n, c.radius), c.hit) << c.what;
  }
}

TEST(TriangleTests, SphereEdgesHitAndSegmentPolygonHit) {
  const Vector3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  EXPECT_EQ(SphereEdgesHit({-0.5f, 0, 0}, square, 4, 1), 1);
  EXPECT_EQ(SphereEdgesHit({-0.5f, 0, 0}, square, 4, 0.25f), 0);  // exactly the radius: no hit
  EXPECT_EQ(SphereEdgesHit({0, 0, 0}, square, 0, 1), 0);

  struct Case {
    const char* what;
    Vector3 l0, l1;
    int n;
    int hit;
  };
  const Case cases[] = {
      {"crosses inside", {1, 1, 1}, {1, 1, -1}, 4, 1},
      {"crosses upwards", {1.5f, 0.5f, -3}, {0.5f, 1.5f, 2}, 4, 1},
      {"crosses outside", {3, 1, 1}, {3, 1, -1}, 4, 0},
      {"ends on the plane", {1, 1, 1}, {1, 1, 0}, 4, 0},
      {"stays above", {1, 1, 1}, {1, 1, 0.5f}, 4, 0},
      {"crosses the triangle's part", {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, 3, 1},
      {"crosses outside the triangle", {0.5f, 1.5f, 1}, {0.5f, 1.5f, -1}, 3, 0},
      {"no plane", {1, 1, 1}, {1, 1, -1}, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentPolygonHit(square, c.l0, c.l1, c.n), c.hit) << c.what;
}

TEST(TriangleTests, LinePlanePoint) {
  const Vector3 up{0, 0, 1};
  ExpectVector(LinePlanePoint(up, {1, 1, 0}, {1, 1, 1}, -2), {1, 1, 2}, "vertical");
  ExpectVector(LinePlanePoint(up, {0, 0, 4}, {1, 0, 3}, -2), {2, 0, 2}, "slanted");
  ExpectVector(LinePlanePoint(up, {1, 1, 0}, {2, 1, 0}, -2), {1, 1, 0}, "parallel");
}

TEST(TriangleTests, ConeTriangleHitCases) {
  const Vector3 apex{0, 0, 0}, axis{0, 0, 1};
  const float c45 = std::cos(0.785398163f);
  struct Case {
    const char* what;
    TriangleCorners t;
    float cosine;
    int hit;
  };
  const Case cases[] = {
      {"vertex inside", {{0, 0, 5}, {10, 0, 5}, {10, 1, 5}}, c45, 1},
      {"face across the axis", {{-20, -20, 5}, {20, -20, 5}, {0, 20, 5}}, c45, 1},
      {"face across the axis, other winding", {{-20, -20, 5}, {0, 20, 5}, {20, -20, 5}}, c45, 1},
      {"edge across the cone", {{-10, 1, 5}, {10, 1, 5}, {0, 20, 5}}, c45, 1},
      {"beside the cone", {{-10, 6, 5}, {10, 6, 5}, {0, 20, 5}}, c45, 0},
      {"behind the apex", {{-10, -10, -5}, {10, -10, -5}, {0, 10, -5}}, c45, 0},
      // The axis line meets the face behind the apex; one vertex lies ahead
      // of the apex but outside the cone, whose plane never enters it.
      {"axis meets the face behind the apex", {{-4, -4, -3}, {-4, 4, -3}, {4, 0, 1}}, c45, 0},
      {"narrow cone misses", {{-10, 1, 5}, {10, 1, 5}, {0, 20, 5}}, std::cos(0.1f), 0},
      {"degenerate point inside", {{0, 0, 5}, {0, 0, 5}, {0, 0, 5}}, c45, 1},
      // Triangles without area have no face: only vertices and edges count.
      {"degenerate point outside", {{9, 0, 5}, {9, 0, 5}, {9, 0, 5}}, c45, 0},
      {"collinear outside", {{9, 0, 5}, {10, 0, 5}, {11, 0, 5}}, c45, 0},
      {"collinear across the cone", {{-10, 1, 5}, {10, 1, 5}, {20, 1, 5}}, c45, 1},
  };
  for (const Case& c : cases) {
    const NineFloats t(c.t);
    EXPECT_EQ(ConeTriangleHit(axis, apex, c.cosine, t.f), c.hit) << c.what;
  }
}

// Random cones against random triangles, compared with a dense sampling of
// the triangle: a sample inside a slightly narrower cone proves a hit, no
// sample inside a clearly wider cone shows a miss; cases between, and misses
// with the apex near the triangle's plane (where the cone is too thin for the
// samples), are skipped.
TEST(TriangleTests, ConeTriangleHitAgreesWithSampling) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<float> coordinate(-3, 3), angle(0.2f, 0.9f);
  auto sampledHit = [](const Vector3& axis, const Vector3& apex, double halfAngle, const TriangleCorners& t) {
    const double cs = std::cos(halfAngle) * std::cos(halfAngle);
    constexpr int kSteps = 60;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; i + j <= kSteps; ++j) {
        const double a = double(i) / kSteps, b = double(j) / kSteps, c = 1 - a - b;
        const double d[3] = {a * t.v0.x + b * t.v1.x + c * t.v2.x - apex.x,
                             a * t.v0.y + b * t.v1.y + c * t.v2.y - apex.y,
                             a * t.v0.z + b * t.v1.z + c * t.v2.z - apex.z};
        const double ad = axis.x * d[0] + axis.y * d[1] + axis.z * d[2];
        if (ad >= 0 && ad * ad >= cs * (d[0] * d[0] + d[1] * d[1] + d[2] * d[2])) return true;
      }
    return false;
  };
  int hits = 0, misses = 0;
  for (int k = 0; k < 300; ++k) {
    const Vector3 apex{coordinate(random), coordinate(random), coordinate(random)};
    const Vector3 axis = Normalized({coordinate(random), coordinate(random), coordinate(random)});
    const float halfAngle = angle(random);
    const TriangleCorners t{{coordinate(random), coordinate(random), coordinate(random)},
                            {coordinate(random), coordinate(random), coordinate(random)},
                            {coordinate(random), coordinate(random), coordinate(random)}};
    const NineFloats nine(t);
    const int got = ConeTriangleHit(axis, apex, std::cos(halfAngle), nine.f);
    if (sampledHit(axis, apex, halfAngle - 0.02, t)) {
      EXPECT_EQ(got, 1) << "case " << k;
      ++hits;
      continue;
    }
    const Vector3 normal = Normalized(Cross(t.v1 - t.v0, t.v2 - t.v0));
    if (std::fabs(Dot(normal, apex - t.v0)) < 0.5f) continue;
    if (!sampledHit(axis, apex, halfAngle + 0.1, t)) {
      EXPECT_EQ(got, 0) << "case " << k;
      ++misses;
    }
  }
  EXPECT_GT(hits, 50);
  EXPECT_GT(misses, 50);
}
