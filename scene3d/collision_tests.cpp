// Sphere, box, ray and cone queries against the models of one object slot,
// each model placed by the current transform entry exactly as a draw would
// place it.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "scene3d/rainbows3d.h"
#include "scene3d/transform_stack.h"
#include "scene3d/triangle_tests.h"
#include "scene3d/vector3.h"

namespace {

// Degrees to radians in single precision.
constexpr float kRadiansPerDegree = 0.017453292f;
// How far along its axis the cone's bounding test looks.
constexpr float kConeReach = 10000.0f;

// The group a query at `frame` tests, or null when the part has no such
// frame or fewer than three triangle-list vertices there.
const VertexGroup* GroupForFrame(const MeshObjectX& part, int frame) {
  if (static_cast<uint32_t>(frame) >= static_cast<uint32_t>(part.groups.count)) return nullptr;
  const VertexGroup& group = part.groups.data[frame];
  if (static_cast<uint32_t>(group.triangles.count) <= 2) return nullptr;
  return &group;
}

// Calls visit(first vertex of the triangle) for each whole triangle of the
// list until it returns true; true when one did.
template <class Visit>
bool AnyTriangle(const VertexGroup& group, Visit visit) {
  for (int i = 0; i + 2 < group.triangles.count; i += 3)
    if (visit(&group.triangles.data[i])) return true;
  return false;
}

// The positions of a triangle's three list records as nine floats.
struct TriangleFloats {
  float f[9];
  explicit TriangleFloats(const MeshVertex* first) {
    for (int corner = 0; corner < 3; ++corner) std::memcpy(f + 3 * corner, first[corner].position, sizeof(float) * 3);
  }
};

// The nearest hit in front of a ray's origin, else the hit behind it that
// is closest to it, else 0.
class NearestHit {
 public:
  void add(float t) {
    if (t > 0.0f && (ahead_ == 0.0f || ahead_ > t)) ahead_ = t;
    if (t < 0.0f && (behind_ == 0.0f || behind_ < t)) behind_ = t;
  }
  float result() const { return ahead_ != 0.0f ? ahead_ : behind_; }

 private:
  float ahead_ = 0.0f;
  float behind_ = 0.0f;
};

Vector3 CentreOf(const VertexGroup& group) { return LoadVector(group.centre); }

// Composes the current transform entry and gives the rigid inverse of its
// model matrix, which takes world points into the model's own frame.
void InverseModelMatrix(Rainbows3D& scene, float inverse[16]) {
  scene.composeModelMatrix();
  std::memcpy(inverse, scene.transformStack[scene.transformDepth].base, sizeof(float) * 16);
  RigidInverse(inverse);
}

Vector3 IntoModelFrame(const float inverse[16], const Vector3& p) {
  float point[3];
  StoreVector(p, point);
  TransformPoint(inverse, point);
  return LoadVector(point);
}

}  // namespace

int Rainbows3D::boxHitPart(const MeshObjectX& part, int frame, const float centre[3], const float a1[3],
                           const float a2[3], const float a3[3]) {
  const VertexGroup* group = GroupForFrame(part, frame);
  if (group == nullptr) return 0;
  float inverse[16];
  InverseModelMatrix(*this, inverse);
  const Vector3 c = LoadVector(centre);
  const Vector3 worldAxes[3] = {LoadVector(a1), LoadVector(a2), LoadVector(a3)};
  const Vector3 modelCentre = IntoModelFrame(inverse, c);

  // The squares of the box's reach and the radius are summed: no roots.
  const Vector3 reach = worldAxes[0] + worldAxes[1] + worldAxes[2];
  const Vector3 offset = modelCentre - CentreOf(*group);
  if (Dot(reach, reach) + group->radius * group->radius < Dot(offset, offset)) return 0;

  Vector3 modelAxes[3];
  for (int i = 0; i < 3; ++i) modelAxes[i] = IntoModelFrame(inverse, c + worldAxes[i]) - modelCentre;
  return AnyTriangle(*group, [&](const MeshVertex* t) {
    return BoxTriangleOverlap(modelCentre, modelAxes[0], modelAxes[1], modelAxes[2], t, t + 1, t + 2) == 1;
  });
}

int Rainbows3D::sphereHitPart(const MeshObjectX& part, int frame, float radius, float x, float y, float z) {
  const VertexGroup* group = GroupForFrame(part, frame);
  if (group == nullptr) return 0;
  float inverse[16];
  InverseModelMatrix(*this, inverse);
  const Vector3 centre = IntoModelFrame(inverse, Vector3{x, y, z});

  const Vector3 offset = centre - CentreOf(*group);
  const float reach = radius + group->radius;
  if (reach * reach < Dot(offset, offset)) return 0;
  // A sphere holding the list's first vertex hits without further tests.
  const Vector3 toFirst = centre - LoadVector(group->triangles.data[0].position);
  if (radius * radius >= Dot(toFirst, toFirst)) return 1;

  return AnyTriangle(*group, [&](const MeshVertex* t) {
    const TriangleFloats triangle(t);
    return SphereTrianglesHit(triangle.f, centre, 3, radius) == 1;
  });
}

float Rainbows3D::rayHitPart(const MeshObjectX& part, int frame, float originX, float originY, float originZ,
                             float directionX, float directionY, float directionZ) {
  const Vector3 direction = Normalized(Vector3{directionX, directionY, directionZ});
  const VertexGroup* group = GroupForFrame(part, frame);
  if (group == nullptr) return 0.0f;
  float inverse[16];
  InverseModelMatrix(*this, inverse);
  const Vector3 origin{originX, originY, originZ};
  const Vector3 start = IntoModelFrame(inverse, origin);
  const Vector3 ahead = IntoModelFrame(inverse, origin + direction);

  NearestHit nearest;
  AnyTriangle(*group, [&](const MeshVertex* t) {
    const TriangleFloats triangle(t);
    nearest.add(RayTriangleHit(triangle.f, start, ahead));
    return false;
  });
  return nearest.result();
}

float Rainbows3D::coneHitPart(const MeshObjectX& part, int frame, float apexX, float apexY, float apexZ,
                              float axisX, float axisY, float axisZ, float halfAngle) {
  const Vector3 apex{apexX, apexY, apexZ}, axis{axisX, axisY, axisZ};
  const Vector3 farPoint = apex + axis * kConeReach;
  const float angle = halfAngle * kRadiansPerDegree;
  const VertexGroup* group = GroupForFrame(part, frame);
  if (group == nullptr) return 0.0f;

  // Bounding test, in world coordinates against the model's own bounds.
  const float spread = std::tan(angle);
  const float radiusSquared = group->radius * group->radius;
  const Vector3 v = Normalized(farPoint - apex);
  const Vector3 w = CentreOf(*group) - apex;
  const float along = Dot(w, v);
  const Vector3 onAxis = v * along;
  if (along < 0.0f) {
    if (radiusSquared < Dot(w, w)) return 0.0f;
  } else {
    const Vector3 across = Normalized(w - onAxis);
    const Vector3 coneEdge = across * (spread * std::sqrt(Dot(onAxis, onAxis)));
    const Vector3 fromAxis = onAxis - w;
    if (Dot(fromAxis, fromAxis) >= Dot(coneEdge, coneEdge) + radiusSquared) return 0.0f;
  }

  composeModelMatrix();
  const float cosine = std::cos(angle);
  const bool hit = AnyTriangle(*group, [&](const MeshVertex* t) {
    const TriangleFloats triangle(t);
    return ConeTriangleHit(axis, apex, cosine, triangle.f) == 1;
  });
  return hit ? 1.0f : 0.0f;
}

int Rainbows3D::boxHit(int slot, int frame, const float centre[3], const float a1[3], const float a2[3],
                       const float a3[3]) {
  const ObjectSlot* s = findSlot(slot);
  if (s == nullptr) return 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(s->meshes.count); ++i)
    if (boxHitPart(s->meshes.data[i], frame, centre, a1, a2, a3) == 1) return 1;
  return 0;
}

int Rainbows3D::sphereHit(int slot, int frame, float radius, float x, float y, float z) {
  const ObjectSlot* s = findSlot(slot);
  if (s == nullptr) return 0;
  for (uint32_t i = 0; i < static_cast<uint32_t>(s->meshes.count); ++i)
    if (sphereHitPart(s->meshes.data[i], frame, radius, x, y, z) == 1) return 1;
  return 0;
}

float Rainbows3D::rayHit(int slot, int frame, float originX, float originY, float originZ, float directionX,
                         float directionY, float directionZ) {
  const ObjectSlot* s = findSlot(slot);
  if (s == nullptr) return 0.0f;
  NearestHit nearest;
  for (uint32_t i = 0; i < static_cast<uint32_t>(s->meshes.count); ++i)
    nearest.add(rayHitPart(s->meshes.data[i], frame, originX, originY, originZ, directionX, directionY, directionZ));
  return nearest.result();
}

float Rainbows3D::coneHit(int slot, int frame, float apexX, float apexY, float apexZ, float axisX, float axisY,
                          float axisZ, float halfAngle) {
  const ObjectSlot* s = findSlot(slot);
  if (s == nullptr) return 0.0f;
  for (uint32_t i = 0; i < static_cast<uint32_t>(s->meshes.count); ++i)
    if (coneHitPart(s->meshes.data[i], frame, apexX, apexY, apexZ, axisX, axisY, axisZ, halfAngle) != 0.0f)
      return 1.0f;
  return 0.0f;
}
