#include "scene3d/triangle_tests.h"

#include <algorithm>
#include <cmath>

namespace {

// 0.99 × 2π: the angle sum from which a point counts as inside a polygon.
constexpr float kFullTurn = 6.2203536f;

struct Triangle {
  Vector3 v0, v1, v2;
};

Triangle LoadTriangle(const float t[9]) { return Triangle{LoadVector(t), LoadVector(t + 3), LoadVector(t + 6)}; }

// Unit normal of the plane through t0, t1, t2 as the sphere and segment
// tests orient it: (t2 - t0) × (t1 - t0).
Vector3 PlaneNormal(const Vector3& t0, const Vector3& t1, const Vector3& t2) {
  return Normalized(Cross(t2 - t0, t1 - t0));
}

// True when the axis separates the box's reach around `centre` from the
// triangle's projections.
bool SeparatesOnAxis(const Vector3& axis, const Vector3& centre, const Vector3& a1, const Vector3& a2,
                     const Vector3& a3, const Vector3& v0, const Vector3& v1, const Vector3& v2) {
  const float reach = std::fabs(Dot(a1, axis)) + std::fabs(Dot(a2, axis)) + std::fabs(Dot(a3, axis));
  const float p0 = Dot(v0, axis), p1 = Dot(v1, axis), p2 = Dot(v2, axis);
  const float c = Dot(centre, axis);
  if (std::max(std::max(p0, p1), p2) < c - reach) return true;
  return std::min(std::min(p0, p1), p2) > c + reach;
}

}  // namespace

int PointPlaneSide(const Vector3& p, const Vector3& n, const Vector3& q, float tolerance, float& distance) {
  distance = -Dot(n, q) + Dot(n, p);
  if (std::fabs(distance) < tolerance) return 1;
  return distance > tolerance ? 2 : 0;
}

int PointInPolygon(const Vector3& p, const Vector3* polygon, int n) {
  if (n <= 0) return 0;
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const Vector3 a = polygon[i] - p;
    const Vector3 b = polygon[(i + 1) % n] - p;
    const float lengths = LengthOrZero(a) * LengthOrZero(b);
    if (static_cast<double>(lengths) > kTinyLength) sum += std::acos(Dot(a, b) / lengths);
  }
  // A cosine pushed past ±1 by rounding makes the sum NaN: not inside.
  return sum >= kFullTurn ? 1 : 0;
}

int BoxTriangleOverlap(const Vector3& centre, const Vector3& a1, const Vector3& a2, const Vector3& a3,
                       const MeshVertex* v0, const MeshVertex* v1, const MeshVertex* v2) {
  const Vector3 p0 = LoadVector(v0->position), p1 = LoadVector(v1->position), p2 = LoadVector(v2->position);
  const Vector3 edges[3] = {p1 - p0, p2 - p1, p0 - p2};
  const Vector3 boxAxes[3] = {a1, a2, a3};
  auto separates = [&](const Vector3& axis) { return SeparatesOnAxis(axis, centre, a1, a2, a3, p0, p1, p2); };

  for (const Vector3& axis : boxAxes)
    if (separates(axis)) return 0;
  if (separates(Cross(edges[0], edges[1]))) return 0;
  for (const Vector3& boxAxis : boxAxes)
    for (const Vector3& edge : edges)
      if (separates(Cross(boxAxis, edge))) return 0;
  return 1;
}

float RayTriangleHit(const float triangle[9], const Vector3& p0, const Vector3& p1) {
  const Triangle t = LoadTriangle(triangle);
  const Vector3 u = t.v1 - t.v0, v = t.v2 - t.v0;
  const Vector3 n = Cross(u, v);
  if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) return 0.0f;

  const Vector3 dir = p1 - p0;
  const float b = Dot(n, dir);
  if (b == 0.0f) return 0.0f;
  const float r = -Dot(n, p0 - t.v0) / b;

  const Vector3 w = (p0 + dir * r) - t.v0;
  const float uu = Dot(u, u), uv = Dot(u, v), vv = Dot(v, v);
  const float wu = Dot(w, u), wv = Dot(w, v);
  const float d = uv * uv - uu * vv;
  // Written so that a NaN (a sliver whose d rounds to 0) is no hit.
  const float s = (uv * wv - vv * wu) / d;
  if (!(s >= 0.0f && s <= 1.0f)) return 0.0f;
  const float tt = (uv * wu - uu * wv) / d;
  if (!(tt >= 0.0f && s + tt <= 1.0f)) return 0.0f;
  return r;
}

int ConeTriangleHit(const Vector3& axis, const Vector3& apex, float cosine, const float triangle[9]) {
  const Triangle t = LoadTriangle(triangle);
  const float cs = cosine * cosine;
  const Vector3 e0 = t.v1 - t.v0, e1 = t.v2 - t.v0;
  const Vector3 d[3] = {t.v0 - apex, (t.v0 - apex) + e0, (t.v0 - apex) + e1};
  float adD[3], test[3] = {0, 0, 0};
  int mask = 0;

  // Vertices: inside the cone is a hit; on the cone's side of the apex but
  // outside marks the vertex for the edge tests.
  for (int i = 0; i < 3; ++i) {
    adD[i] = Dot(axis, d[i]);
    if (adD[i] >= 0.0f) {
      test[i] = adD[i] * adD[i] - cs * Dot(d[i], d[i]);
      if (test[i] >= 0.0f) return 1;
      mask |= 1 << i;
    }
  }

  // Edges: where an edge with a marked end passes through the cone.
  struct Edge {
    int start, end;
    Vector3 vector;
  };
  const Edge edges[3] = {{0, 1, e0}, {0, 2, e1}, {1, 2, e1 - e0}};
  for (const Edge& edge : edges) {
    const bool startMarked = (mask & (1 << edge.start)) != 0;
    const bool endMarked = (mask & (1 << edge.end)) != 0;
    if (!startMarked && !endMarked) continue;
    const Vector3& e = edge.vector;
    const float adStart = adD[edge.start];
    const float adE = adD[edge.end] - adStart;
    const float c2 = adE * adE - cs * Dot(e, e);
    if (!(c2 < 0.0f)) continue;
    const Vector3& dStart = d[edge.start];
    const float c1 = adE * adStart - cs * Dot(e, dStart);
    if (startMarked && endMarked) {
      if (0.0f <= c1 && c1 <= -c2 && c1 * c1 >= test[edge.start] * c2) return 1;
    } else if (startMarked) {
      if (0.0f <= c1 && c2 * adStart <= c1 * adE && c1 * c1 >= test[edge.start] * c2) return 1;
    } else {
      const float startTest = adStart * adStart - cs * Dot(dStart, dStart);
      if (c1 <= -c2 && c2 * adStart <= c1 * adE && c1 * c1 >= startTest * c2) return 1;
    }
  }

  // Face: where the cone's axis meets the triangle's inside. A triangle
  // without area has no face; its vertices and edges decided. The axis must
  // meet the plane ahead of the apex (ndD / ndA not negative): behind it the
  // cone has no points.
  const Vector3 n = Cross(e0, e1);
  if (mask == 0 || (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f)) return 0;
  const float ndA = Dot(n, axis);
  const float ndD = Dot(n, d[0]);
  const Vector3 u = axis * ndD - d[0] * ndA;
  const Vector3 w = Cross(n, u);
  const float w0 = Dot(w, e0);
  if (ndA >= 0.0f) {
    if (ndD >= 0.0f && w0 <= 0.0f) {
      const float w1 = Dot(w, e1);
      if (w1 >= 0.0f && w1 - w0 <= ndA * Dot(n, n)) return 1;
    }
  } else if (ndD <= 0.0f && w0 >= 0.0f) {
    const float w1 = Dot(w, e1);
    if (w1 <= 0.0f && w1 - w0 >= ndA * Dot(n, n)) return 1;
  }
  return 0;
}

int SphereTrianglesHit(const float triangle[9], const Vector3& centre, int n, float radius) {
  const Triangle t = LoadTriangle(triangle);
  const Vector3 polygon[3] = {t.v0, t.v1, t.v2};
  n = std::min(n, 3);  // the polygon is the triangle's copy

  const Vector3 normal = PlaneNormal(t.v0, t.v1, t.v2);
  float distance = 0.0f;
  if (PointPlaneSide(centre, normal, t.v0, radius, distance) != 1) return 0;

  if (PointInPolygon(centre - normal * distance, polygon, n)) return 1;
  return SphereEdgesHit(centre, polygon, n, radius);
}

int SphereEdgesHit(const Vector3& centre, const Vector3* polygon, int n, float radius) {
  for (int i = 0; i < n; ++i) {
    const Vector3 q = EdgeTestPoint(polygon[i], polygon[(i + 1) % n], centre);
    const Vector3 offset = centre - q;
    if (std::sqrt(Dot(offset, offset)) < radius) return 1;
  }
  return 0;
}

int SegmentPolygonHit(const Vector3* polygon, const Vector3& l0, const Vector3& l1, int n) {
  if (n < 3) return 0;  // no plane to cross
  const Vector3 normal = PlaneNormal(polygon[0], polygon[1], polygon[2]);
  const float k = -Dot(normal, polygon[0]);
  const float d0 = Dot(normal, l0) + k, d1 = Dot(normal, l1) + k;
  if (d0 * d1 >= 0.0f) return 0;
  const Vector3 crossing = LinePlanePoint(normal, l0, l1, k);
  return PointInPolygon(crossing, polygon, n);
}

Vector3 LinePlanePoint(const Vector3& n, const Vector3& l0, const Vector3& l1, float k) {
  const Vector3 dir = Normalized(l1 - l0);
  const float num = Dot(n, l0) + k;
  const float den = Dot(n, dir);
  if (den == 0.0f) return l0;
  return l0 + dir * (-num / den);
}

Vector3 EdgeTestPoint(const Vector3& a, const Vector3& b, const Vector3& p) {
  const Vector3 u = Normalized(a - b);
  const Vector3 v = p - a;
  const Vector3 ab = b - a;
  const float length = std::sqrt(Dot(ab, ab));
  if (static_cast<double>(length) < kTinyLength) return a;
  const float t = Dot(u, v) / length;
  if (t <= 0.0f) return a;
  if (length <= t * t) return b;
  return a + u * t;
}
