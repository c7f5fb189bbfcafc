/*
 * Keeps, for each depth of the scene's transform stack, a base matrix plus a queued position,
 * rotations, scale and raw matrices, and folds the queue into the base on demand. MOVE3D and
 * SCALE3D restart the current entry from its parent's base. ROTATE3D and MATRIX3D add to its queue
 * and mark it uncomposed. composeModelMatrix multiplies the queue into the base once, guarded by
 * the composed flag. PUSH3D composes before copying the base to the new top, so a child starts
 * from the finished matrix of its parent. RigidInverse and TransformPoint work through the shared
 * scratch arrays, so their input may also be their output.
 */
#include "scene3d/transform_stack.h"

#include <cmath>
#include <cstring>

#include "core/number_array.h"
#include "scene3d/command_arguments.h"
#include "scene3d/rainbows3d.h"

// Each routine fills its scratch array completely before copying it back, so no value carries over
// from one call to the next.
float TransformScratchMatrix[16];
float TransformScratchVector[3];

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// This is π / 180 in single precision.
constexpr float kDegreesToRadians = 0.017453292f;
// Neutral values that let MultiplyByScaleAndShift apply a translation alone or a scale alone.
constexpr float kNoScale[3] = {1, 1, 1};
constexpr float kNoShift[3] = {0, 0, 0};

TransformEntry& CurrentEntry() {
  Rainbows3D& scene = *Scene3DInstance;
  return scene.transformStack[scene.transformDepth];
}

// base <- base x m, each element summed over j = 0..3 in that order in
// single precision from the old base.
void MultiplyOnRight(float base[16], const float m[16]) {
  // The product goes into a temporary because every element reads a whole row of the old base;
  // writing in place would mix new values into later sums.
  float product[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = base[r] * m[4 * c];
      for (int j = 1; j < 4; ++j) sum += base[4 * j + r] * m[4 * c + j];
      product[4 * c + r] = sum;
    }
  }
  std::memcpy(base, product, sizeof product);
}

// base <- base x (the identity with `scale` on the diagonal and `shift` in
// the last column).
void MultiplyByScaleAndShift(float base[16], const float scale[3], const float shift[3]) {
  float m[16];
  std::memcpy(m, kIdentity, sizeof kIdentity);
  for (int axis = 0; axis < 3; ++axis) {
    // m[5 * axis] walks the diagonal (indices 0, 5, 10) and m[12 + axis] walks the last column
    // (indices 12, 13, 14).
    m[5 * axis] = scale[axis];
    m[12 + axis] = shift[axis];
  }
  MultiplyOnRight(base, m);
}

// The 3 x 3 rows of a rotation go into a 4 x 4 column-major matrix.
void SetRotationRows(float out[16], const float rows[3][3]) {
  std::memcpy(out, kIdentity, sizeof kIdentity);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[4 * c + r] = rows[r][c];
}

// The matrix of one queued rotation; false when it turns nothing.
bool RotationMatrix(const QueuedRotation& rotation, float out[16]) {
  const float radians = rotation.angle * kDegreesToRadians;
  const float s = std::sin(radians), c = std::cos(radians);
  const float ax = rotation.axis[0], ay = rotation.axis[1], az = rotation.axis[2];
  // Exactly one non-zero component selects the exact single-axis path with no normalising: axis
  // (0, 0, -2) at 90 degrees gives ss = -sin, a turn of -90 degrees about z.
  const int nonZero = (ax != 0.0f) + (ay != 0.0f) + (az != 0.0f);
  if (nonZero == 1) {
    // About one coordinate axis, in the direction of the component's sign,
    // with exact zeros and ones.
    const float component = ax != 0.0f ? ax : (ay != 0.0f ? ay : az);
    const float ss = component > 0.0f ? s : -s;
    if (ax != 0.0f) {
      const float rows[3][3] = {{1, 0, 0}, {0, c, -ss}, {0, ss, c}};
      SetRotationRows(out, rows);
    } else if (ay != 0.0f) {
      const float rows[3][3] = {{c, 0, ss}, {0, 1, 0}, {-ss, 0, c}};
      SetRotationRows(out, rows);
    } else {
      const float rows[3][3] = {{c, -ss, 0}, {ss, c, 0}, {0, 0, 1}};
      SetRotationRows(out, rows);
    }
    return true;
  }
  const float len = std::sqrt(ax * ax + ay * ay + az * az);
  // The negated comparison makes a NaN length turn nothing as well; for example, (0.00005,
  // 0.00005, 0) has a length of about 0.00007 and is skipped.
  if (!(static_cast<double>(len) > 0.0001)) return false;
  // This is the rotation about a unit axis, using the normalised components and t = 1 - cos.
  const float ux = ax / len, uy = ay / len, uz = az / len, t = 1 - c;
  const float rows[3][3] = {
      {c + ux * ux * t, ux * uy * t - s * uz, ux * uz * t + s * uy},
      {ux * uy * t + s * uz, c + uy * uy * t, uy * uz * t - s * ux},
      {ux * uz * t - s * uy, uy * uz * t + s * ux, c + uz * uz * t},
  };
  SetRotationRows(out, rows);
  return true;
}

// MOVE3D and SCALE3D: the entry starts again from its parent's matrix.
TransformEntry& RestartEntry() {
  Rainbows3D& scene = *Scene3DInstance;
  TransformEntry& entry = scene.transformStack[scene.transformDepth];
  // At depth 0 there is no parent entry, so the entry restarts from the identity.
  const float* parent = scene.transformDepth > 0 ? scene.transformStack[scene.transformDepth - 1].base : kIdentity;
  std::memcpy(entry.base, parent, sizeof entry.base);
  // Clearing the flag and both queue counts drops everything queued since the last restart;
  // position and scale stay, and the caller overwrites one of them.
  entry.composed = 0;
  entry.rotationCount = 0;
  entry.matrixCount = 0;
  return entry;
}

void StoreTriple(float out[3], double x, double y, double z) {
  out[0] = ArgumentToFloat(x);
  out[1] = ArgumentToFloat(y);
  out[2] = ArgumentToFloat(z);
}

}  // namespace

void Rainbows3D::composeModelMatrix() {
  TransformEntry& entry = transformStack[transformDepth];
  // Composing multiplies into base in place, so this flag keeps a second call from applying the
  // same queue twice.
  if (entry.composed) return;
  // The result is base × matrices (in queue order) × translation × rotations (last queued first) ×
  // scale. A point is therefore scaled, turned by the first queued rotation first, moved, and then
  // passed through the queued matrices and the parent.
  for (int k = 0; k < entry.matrixCount; ++k) MultiplyOnRight(entry.base, entry.matrices[k]);

  const float* position = entry.position;
  if (position[0] != 0.0f || position[1] != 0.0f || position[2] != 0.0f)
    MultiplyByScaleAndShift(entry.base, kNoScale, position);

  for (int i = entry.rotationCount - 1; i >= 0; --i) {
    float rotation[16];
    if (RotationMatrix(entry.rotations[i], rotation)) MultiplyOnRight(entry.base, rotation);
  }

  const float* scale = entry.scale;
  if (scale[0] != 1.0f || scale[1] != 1.0f || scale[2] != 1.0f) MultiplyByScaleAndShift(entry.base, scale, kNoShift);
  entry.composed = 1;
}

void MOVE3D(double x, double y, double z) { StoreTriple(RestartEntry().position, x, y, z); }

void SCALE3D(double x, double y, double z) { StoreTriple(RestartEntry().scale, x, y, z); }

void ROTATE3D(double angle, double axisX, double axisY, double axisZ) {
  TransformEntry& entry = CurrentEntry();
  entry.composed = 0;
  // Once TransformQueueSize rotations are queued, the call stops here without storing the new one.
  if (entry.rotationCount >= TransformQueueSize) return;
  QueuedRotation& rotation = entry.rotations[entry.rotationCount++];
  rotation.angle = ArgumentToFloat(angle);
  StoreTriple(rotation.axis, axisX, axisY, axisZ);
}

void MATRIX3D(NumberArray& matrix) {
  if (matrix.dim0 != 16 || matrix.dim1 != 0) return;
  float elements[16];
  // Array elements are read in order into column-major storage, so elements 12 to 14 become the
  // translation column.
  for (int i = 0; i < 16; ++i) elements[i] = ArgumentToFloat(*matrix.at(i));
  TransformEntry& entry = CurrentEntry();
  entry.composed = 0;
  if (entry.matrixCount >= TransformQueueSize) return;
  std::memcpy(entry.matrices[entry.matrixCount++], elements, sizeof elements);
}

void PUSH3D() {
  Rainbows3D& scene = *Scene3DInstance;
  // The current entry is composed first so that the copy below carries the finished matrix; this
  // composition happens even when the stack is full.
  scene.composeModelMatrix();
  if (scene.transformDepth >= TransformStackSize - 1) return;
  const float* parent = scene.transformStack[scene.transformDepth].base;
  TransformEntry& entry = scene.transformStack[++scene.transformDepth];
  // The reused entry is reset to drop anything queued in it the last time, and then it takes the
  // parent's composed base.
  entry.resetIdentity();
  std::memcpy(entry.base, parent, sizeof entry.base);
}

void POP3D() {
  Rainbows3D& scene = *Scene3DInstance;
  // Popping leaves the old top entry as it is, because PUSH3D resets it before using it again.
  if (scene.transformDepth > 0)
    --scene.transformDepth;
  else
    scene.transformStack[0].resetIdentity();
}

void RigidInverse(float m[16]) {
  float* out = TransformScratchMatrix;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[4 * c + r] = m[4 * r + c];
  out[3] = out[7] = out[11] = 0.0f;
  out[15] = 1.0f;
  const float tx = m[12], ty = m[13], tz = m[14];
  // The new translation is -Rᵀt: with an identity rotation and t = (1, 2, 3), it becomes (-1, -2,
  // -3).
  for (int r = 0; r < 3; ++r) out[12 + r] = (-(tx * m[4 * r]) - ty * m[4 * r + 1]) - tz * m[4 * r + 2];
  // Every element of m is read before this copy overwrites it, which is why the result is built in
  // the scratch matrix first.
  std::memcpy(m, out, sizeof TransformScratchMatrix);
}

void TransformPoint(const float m[16], float p[3]) {
  float* out = TransformScratchVector;
  // Columns 0 to 2 are weighted by p and column 3 is added: with the identity rotation and
  // translation (1, 2, 3), p = (0, 0, 0) becomes (1, 2, 3).
  for (int r = 0; r < 3; ++r) out[r] = ((p[0] * m[r] + p[1] * m[4 + r]) + p[2] * m[8 + r]) + m[12 + r];
  std::memcpy(p, out, sizeof TransformScratchVector);
}
