// Geometric tests of one shape against one triangle (an oriented box, a
// sphere, a line, a cone) and the polygon routines the sphere test uses.
// Everything is single precision. A triangle is nine floats (V0, V1, V2) or
// three vertex records; a polygon is n vectors whose edge i runs from
// vertex i to vertex (i + 1) mod n.
#pragma once

#include "scene3d/mesh_object.h"
#include "scene3d/vector3.h"

// Where p lies against the plane through q with normal n: 1 within
// `tolerance` of it, 2 in front, 0 behind. `distance` receives the signed
// distance (in units of |n|).
int PointPlaneSide(const Vector3& p, const Vector3& n, const Vector3& q, float tolerance, float& distance);

// 1 when p lies inside the polygon (seen from p its edges span a full turn),
// else 0; 0 for no vertices.
int PointInPolygon(const Vector3& p, const Vector3* polygon, int n);

// Separating-axis test of an oriented box (centre and three half-axis
// vectors, each a direction times its half extent) against the triangle of
// three vertex records. 1 when they overlap (touching counts), 0 otherwise.
int BoxTriangleOverlap(const Vector3& centre, const Vector3& a1, const Vector3& a2, const Vector3& a3,
                       const MeshVertex* v0, const MeshVertex* v1, const MeshVertex* v2);

// The factor r at which the infinite line p0 + r (p1 - p0) meets the
// triangle; 0 when it misses, when the line is parallel to the triangle's
// plane or when the triangle has no area. Negative factors lie behind p0.
float RayTriangleHit(const float triangle[9], const Vector3& p0, const Vector3& p1);

// 1 when the cone with apex `apex`, unit axis `axis` and half angle of
// cosine `cosine` meets the triangle, else 0. The cone is one-sided: it holds
// no points behind its apex. A triangle without area is tested by its
// vertices and edges only.
int ConeTriangleHit(const Vector3& axis, const Vector3& apex, float cosine, const float triangle[9]);

// 1 when the sphere around `centre` reaches the triangle: it must straddle
// the triangle's plane and either its centre projects into the triangle or
// an edge test point lies within the radius. Only the triangle's three
// vertices are polygon vertices: n above 3 is taken as 3.
int SphereTrianglesHit(const float triangle[9], const Vector3& centre, int n, float radius);

// 1 when the edge test point of some polygon edge lies within `radius` of
// `centre`, else 0.
int SphereEdgesHit(const Vector3& centre, const Vector3* polygon, int n, float radius);

// 1 when the segment from l0 to l1 crosses the plane of the polygon (given by
// its first three vertices) strictly and the crossing lies inside the
// polygon; 0 otherwise, also for polygons of fewer than three vertices.
int SegmentPolygonHit(const Vector3* polygon, const Vector3& l0, const Vector3& l1, int n);

// Where the line through l0 and l1 meets the plane n·X + k = 0; l0 itself
// when the line runs parallel to the plane.
Vector3 LinePlanePoint(const Vector3& n, const Vector3& l0, const Vector3& l1, float k);

// The point of edge (a, b) that the sphere's edge test measures against:
// a, b, or a point on the line through them. The parameter runs from a
// towards the side away from b and is scaled by the edge's length, so for a
// point level with the inside of the edge the result is a.
Vector3 EdgeTestPoint(const Vector3& a, const Vector3& b, const Vector3& p);
