// Placing models with the transform stack: how MOVE3D, SCALE3D, ROTATE3D,
// MATRIX3D, PUSH3D and POP3D compose into the model matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/number_array.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/transform_stack.h"

namespace {

// Elements 12 to 14 hold the translation in this element order, as the matrix cases below use it.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class TransformStack : public ::testing::Test {
 protected:
  // The command functions such as MOVE3D act on Scene3DInstance, so it must point at this
  // fixture's scene while a test runs.
  void SetUp() override { Scene3DInstance = &scene_; }
  void TearDown() override { Scene3DInstance = nullptr; }

  TransformEntry& current() { return scene_.transformStack[scene_.transformDepth]; }

  // The composed model matrix applied to a point, as a draw places a vertex.
  void place(float p[3]) {
    // The model matrix is composed first, so queued commands take effect before the vertex is
    // transformed.
    scene_.composeModelMatrix();
    TransformPoint(current().base, p);
  }

  Rainbows3D scene_{nullptr};
};

// The 16-element array starts as identity, and the listed elements are then set by index before
// MATRIX3D queues it.
void QueueMatrix(std::initializer_list<std::pair<int, double>> elements) {
  NumberArray m;
  m.dim(16);
  for (int i = 0; i < 16; ++i) *m.at(i) = kIdentity[i];
  for (const auto& e : elements) *m.at(e.first) = e.second;
  MATRIX3D(m);
}

void ExpectMatrix(const float actual[16], const float expected[16]) {
  // EXPECT_FLOAT_EQ compares within a few units in the last place. Near zero that is far stricter
  // than rounding errors, so 1e-8 would not equal 0. Adding 1 to both sides makes the check close
  // to an absolute tolerance.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i] + 1.0f, expected[i] + 1.0f) << "element " << i;
}

struct Placement {
  std::string name;
  std::function<void(Rainbows3D&)> commands;
  float vertex[3];
  float expected[3];
};

}  // namespace

TEST_F(TransformStack, CommandsPlaceAVertex) {
  // Composing in the middle of a sequence stands for a draw between two commands.
  const auto draw = [](Rainbows3D& scene) { scene.composeModelMatrix(); };
  const Placement cases[] = {
      {"nothing", [](Rainbows3D&) {}, {1, 2, 3}, {1, 2, 3}},
      {"move", [](Rainbows3D&) { MOVE3D(1, 2, 3); }, {0, 0, 0}, {1, 2, 3}},
      {"move drops an earlier rotation",
       [](Rainbows3D&) {
         // The move drops the queued turn, so (1, 0, 0) only shifts to (2, 2, 3).
         ROTATE3D(30, 0, 1, 0);
         MOVE3D(1, 2, 3);
       },
       {1, 0, 0},
       {2, 2, 3}},
      {"scale after move keeps the position",
       [](Rainbows3D&) {
         // The scale acts on the vertex before the translation: 1 × 2 + 1 = 3.
         MOVE3D(1, 2, 3);
         SCALE3D(2, 2, 2);
       },
       {1, 0, 0},
       {3, 2, 3}},
      {"about y, size of the component ignored", [](Rainbows3D&) { ROTATE3D(90, 0, 5, 0); }, {1, 0, 0}, {0, 0, -1}},
      {"about negative y", [](Rainbows3D&) { ROTATE3D(90, 0, -1, 0); }, {1, 0, 0}, {0, 0, 1}},
      {"about z", [](Rainbows3D&) { ROTATE3D(90, 0, 0, 1); }, {1, 0, 0}, {0, 1, 0}},
      {"tiny single component is still an axis", [](Rainbows3D&) { ROTATE3D(90, 0.00001, 0, 0); }, {0, 1, 0},
       {0, 0, 1}},
      {"tiny general axis turns nothing", [](Rainbows3D&) { ROTATE3D(90, 0.00001, 0.00001, 0); }, {1, 0, 0},
       {1, 0, 0}},
      {"zero axis turns nothing", [](Rainbows3D&) { ROTATE3D(90, 0, 0, 0); }, {1, 0, 0}, {1, 0, 0}},
      {"general axis", [](Rainbows3D&) { ROTATE3D(120, 1, 1, 1); }, {1, 0, 0}, {0, 1, 0}},
      {"second rotation about the fixed axes",
       [](Rainbows3D&) {
         // (1, 0, 0) turns about y to (0, 0, -1), and then about x to (0, 1, 0).
         ROTATE3D(90, 0, 1, 0);
         ROTATE3D(90, 1, 0, 0);
       },
       {1, 0, 0},
       {0, 1, 0}},
      {"rotation before translation, scale first",
       [](Rainbows3D&) {
         // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and then moved to (10, 2, 0).
         MOVE3D(10, 0, 0);
         SCALE3D(2, 1, 1);
         ROTATE3D(90, 0, 0, 1);
       },
       {1, 0, 0},
       {10, 2, 0}},
      {"matrix translation", [](Rainbows3D&) { QueueMatrix({{12, 1}, {13, 2}, {14, 3}}); }, {0, 0, 0}, {1, 2, 3}},
      {"matrix elements fill columns", [](Rainbows3D&) { QueueMatrix({{1, 1}}); }, {1, 0, 0}, {1, 1, 0}},
      {"matrices act after the translation",
       [](Rainbows3D&) {
         // The origin is moved to (1, 0, 0) first and then scaled by 2, giving (2, 0, 0).
         MOVE3D(1, 0, 0);
         QueueMatrix({{0, 2}, {5, 2}, {10, 2}});
       },
       {0, 0, 0},
       {2, 0, 0}},
      {"the last queued matrix acts first",
       [](Rainbows3D&) {
         // The translation, queued last, acts first: (0, 0, 0) becomes (1, 0, 0), and the scale
         // queued earlier then makes it (2, 0, 0).
         QueueMatrix({{0, 2}, {5, 2}, {10, 2}});
         QueueMatrix({{12, 1}});
       },
       {0, 0, 0},
       {2, 0, 0}},
      {"seventeenth rotation ignored",
       [](Rainbows3D&) {
         // Sixteen zero turns fill the rotation queue, so the seventeenth, the 90-degree turn, is
         // dropped.
         for (int i = 0; i < 16; ++i) ROTATE3D(0, 0, 1, 0);
         ROTATE3D(90, 0, 1, 0);
       },
       {1, 0, 0},
       {1, 0, 0}},
      {"seventeenth matrix ignored",
       [](Rainbows3D&) {
         for (int i = 0; i < 16; ++i) QueueMatrix({});
         QueueMatrix({{12, 5}});
       },
       {0, 0, 0},
       {0, 0, 0}},
      {"a rotation after a draw turns again by every queued rotation",
       [draw](Rainbows3D& scene) {
         // The second composition builds on the base already turned by 90 degrees and applies both
         // queued turns again. That makes 270 degrees, so (1, 0, 0) becomes (0, -1, 0).
         ROTATE3D(90, 0, 0, 1);
         draw(scene);
         ROTATE3D(90, 0, 0, 1);
       },
       {1, 0, 0},
       {0, -1, 0}},
      {"the translation accumulates too",
       [draw](Rainbows3D& scene) {
         // The base already holds the move by 1, and it is added once more with the turn: (0, 1,
         // 0) + (2, 0, 0).
         MOVE3D(1, 0, 0);
         draw(scene);
         ROTATE3D(90, 0, 0, 1);
       },
       {1, 0, 0},
       {2, 1, 0}},
      {"a pushed entry starts from its parent",
       [](Rainbows3D&) {
         // The child turns (1, 0, 0) to (0, 1, 0), and then the parent's move adds (1, 0, 0).
         MOVE3D(1, 0, 0);
         PUSH3D();
         ROTATE3D(90, 0, 0, 1);
       },
       {1, 0, 0},
       {1, 1, 0}},
      {"move in a pushed entry restarts from the parent",
       [](Rainbows3D&) {
         // The move drops the child's 45-degree turn, leaving the parent's (1, 0, 0) plus the
         // child's (0, 1, 0).
         MOVE3D(1, 0, 0);
         PUSH3D();
         ROTATE3D(45, 1, 0, 0);
         MOVE3D(0, 1, 0);
       },
       {0, 0, 0},
       {1, 1, 0}},
      {"pop returns to the parent's placement",
       [](Rainbows3D&) {
         MOVE3D(1, 0, 0);
         PUSH3D();
         MOVE3D(0, 7, 0);
         POP3D();
       },
       {0, 0, 0},
       {1, 0, 0}},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts at depth 0 with an identity entry, so no case sees what an earlier one did.
    scene_.transformDepth = 0;
    scene_.transformStack[0].resetIdentity();
    c.commands(scene_);
    float p[3] = {c.vertex[0], c.vertex[1], c.vertex[2]};
    place(p);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(p[axis], c.expected[axis], 1e-5) << "axis " << axis;
  }
}

TEST_F(TransformStack, ComposedFlagKeepsOneComposition) {
  MOVE3D(1, 2, 3);
  ROTATE3D(30, 1, 2, 3);
  EXPECT_EQ(current().composed, 0);
  // Composing sets the flag, and a second call with the flag set leaves base as it is.
  scene_.composeModelMatrix();
  EXPECT_EQ(current().composed, 1);
  float once[16];
  std::memcpy(once, current().base, sizeof once);
  scene_.composeModelMatrix();
  EXPECT_EQ(std::memcmp(once, current().base, sizeof once), 0);
  // The queues and values stay for a later composition.
  EXPECT_EQ(current().rotationCount, 1);
  EXPECT_EQ(current().position[2], 3.0f);

  // Rotations beyond the sixteenth store nothing, yet the entry composes again.
  for (int i = 1; i < 16; ++i) ROTATE3D(0, 0, 1, 0);
  scene_.composeModelMatrix();
  ROTATE3D(90, 0, 1, 0);
  EXPECT_EQ(current().rotationCount, 16);
  EXPECT_EQ(current().composed, 0);
}

// Only a one-dimensional array of exactly 16 elements is queued. Each of these shapes is refused,
// leaving the queue empty and the flag set.
TEST_F(TransformStack, Matrix3DTakesOnlyOneDimensionOf16) {
  NumberArray never, square, longer, twoD, shorter;
  square.dim(4, 4);
  longer.dim(17);
  twoD.dim(16, 2);
  shorter.dim(15);
  for (NumberArray* m : {&never, &square, &longer, &twoD, &shorter}) {
    MATRIX3D(*m);
    EXPECT_EQ(current().matrixCount, 0);
    EXPECT_EQ(current().composed, 1);
  }
  // A seventeenth matrix stays out of the queue but clears the flag.
  for (int i = 0; i < 16; ++i) QueueMatrix({});
  scene_.composeModelMatrix();
  QueueMatrix({{12, 1}});
  EXPECT_EQ(current().matrixCount, 16);
  EXPECT_EQ(current().composed, 0);
}

TEST_F(TransformStack, PushAndPopKeepTheParent) {
  MOVE3D(2, 0, 0);
  // The push composes the parent first and then copies its base into the child.
  PUSH3D();
  ASSERT_EQ(scene_.transformDepth, 1);
  const TransformEntry& parent = scene_.transformStack[0];
  EXPECT_EQ(parent.composed, 1);
  float parentBase[16];
  std::memcpy(parentBase, parent.base, sizeof parentBase);
  ExpectMatrix(current().base, parentBase);
  EXPECT_EQ(current().composed, 1);

  // Composing a change in the child leaves the parent's matrix byte for byte as it was after the
  // pop.
  MOVE3D(1, 0, 0);
  scene_.composeModelMatrix();
  POP3D();
  EXPECT_EQ(scene_.transformDepth, 0);
  EXPECT_EQ(parent.composed, 1);
  EXPECT_EQ(std::memcmp(parentBase, parent.base, sizeof parentBase), 0);

  // At depth 0 a pop resets entry 0.
  MOVE3D(5, 5, 5);
  POP3D();
  EXPECT_EQ(scene_.transformDepth, 0);
  ExpectMatrix(current().base, kIdentity);
  EXPECT_EQ(current().position[0], 0.0f);
  EXPECT_EQ(current().composed, 1);
}

TEST_F(TransformStack, PushAtTheTopEntryOnlyComposes) {
  // Fifteen pushes reach depth 15, the top entry.
  for (int i = 0; i < 15; ++i) PUSH3D();
  ASSERT_EQ(scene_.transformDepth, 15);
  MOVE3D(3, 0, 0);
  OpenGLRainbows* const device = scene_.device;
  // At the top a push only composes. The depth stays 15, and the scene's device and normalsMode
  // are unchanged.
  PUSH3D();
  EXPECT_EQ(scene_.transformDepth, 15);
  EXPECT_EQ(current().composed, 1);
  EXPECT_EQ(current().base[12], 3.0f);
  EXPECT_EQ(scene_.device, device);
  EXPECT_EQ(scene_.normalsMode, 2);
  POP3D();
  EXPECT_EQ(scene_.transformDepth, 14);
}

TEST(TransformMatrices, RigidInverseOfATurnAndAMove) {
  // 90 degrees about z, then moved by (1, 2, 3).
  float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  RigidInverse(m);
  // The rotation is transposed, and the translation becomes the rotated move, negated: with t =
  // (1, 2, 3), the transposed rotation gives (2, -1, 3), so the result is (-2, 1, -3).
  const float expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, -2, 1, -3, 1};
  ExpectMatrix(m, expected);
  // RigidInverse also leaves its result in TransformScratchMatrix.
  ExpectMatrix(TransformScratchMatrix, expected);

  // The inverse takes a placed point back.
  const float forward[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  float p[3] = {4, 5, 6};
  // Placing a point with forward and then with its inverse gives back (4, 5, 6).
  TransformPoint(forward, p);
  TransformPoint(m, p);
  EXPECT_FLOAT_EQ(p[0], 4);
  EXPECT_FLOAT_EQ(p[1], 5);
  EXPECT_FLOAT_EQ(p[2], 6);
}
