#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/debug_output.h"
#include "scene3d/collision_commands.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/transform_stack.h"
#include "scene3d/vector3.h"
#include "tests/scene3d/fresh_scene.h"

namespace {

struct Corners {
  Vector3 a, b, c;
};
using Frame = std::vector<Corners>;

// The triangle (0, 0, 0), (1, 0, 0), (0, 0, 1) in the y = 0 plane.
const Corners kFloor{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};

// A small triangle with its first corner at p, in the y = 0 plane.
Corners SpeckAt(const Vector3& p) { return Corners{p, p + Vector3{0.01f, 0, 0}, p + Vector3{0, 0, 0.01f}}; }

// A fresh scene, its transform stack at the identity, with models added to
// its slots directly.
class Collisions : public FreshScene {
 protected:
  // Appends a model to the slot with one vertex group per frame holding
  // those triangles, and its bounds.
  MeshObjectX& addModel(int slot, const std::vector<Frame>& frames) {
    ObjectSlot& s = *scene_->findSlot(slot);
    s.loaded = 1;
    s.meshes.append(MeshObjectX());
    MeshObjectX& model = s.meshes.data[s.meshes.count - 1];
    for (const Frame& frame : frames) {
      model.groups.append(VertexGroup());
      VertexGroup& group = model.groups.data[model.groups.count - 1];
      for (const Corners& t : frame)
        for (const Vector3* corner : {&t.a, &t.b, &t.c}) {
          MeshVertex v;
          StoreVector(*corner, v.position);
          group.triangles.append(v);
        }
    }
    model.computeBounds();
    return model;
  }
};

}  // namespace

// The floor triangle turned 90 degrees about y and moved to x = 10 lies at
// (10, 0, 0), (10, 0, -1), (11, 0, 0) in the world.
TEST_F(Collisions, ModelPlacedByTheTransformStack) {
  addModel(7, {{kFloor}});
  MOVE3D(10, 0, 0);
  ROTATE3D(90, 0, 1, 0);

  struct Ray {
    Vector3 origin, direction;
    double factor;
  };
  const Ray rays[] = {
      {{10.2f, 3, -0.2f}, {0, -2, 0}, 3},
      {{10.2f, -3, -0.2f}, {0, -1, 0}, -3},  // only behind the origin
      {{10.2f, 3, 0.2f}, {0, -1, 0}, 0},
      {{10.2f, 3, -0.2f}, {0, 0, 0}, 0},  // no direction
      {{10.2f, 0, -0.2f}, {0, 1, 0}, 0},  // origin in the triangle
  };
  for (const Ray& r : rays)
    EXPECT_NEAR(RAYHIT3D(7, 0, r.origin.x, r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z),
                r.factor, 1e-5)
        << r.origin.x << "," << r.origin.y << "," << r.origin.z;

  EXPECT_EQ(BOXHIT3D(7, 0, 10.2, 0.2, -0.2, 0.6, 0.6), 1);
  EXPECT_EQ(BOXHIT3D(7, 0, 10.2, 0.5, -0.2, 0.6, 0.6), 0);
  EXPECT_EQ(BOXHIT3D(7, 0, 10.2, 0.2, 0.2, 0.6, 0.6), 1);   // reaches z = -0.1
  EXPECT_EQ(BOXHIT3D(7, 0, 10.2, 0.2, 0.4, 0.6, 0.6), 0);   // where the unturned model would be
  EXPECT_EQ(SPHEREHIT3D(7, 0, 0.5, 10.3, 0.4, -0.3), 1);
  EXPECT_EQ(SPHEREHIT3D(7, 0, 0.5, 10.3, 0.6, -0.3), 0);
  EXPECT_EQ(SPHEREHIT3D(7, 0, 0.5, 0.3, 0.4, 0.3), 0);  // the unplaced model's spot

  // The tests composed the entry as a draw would.
  EXPECT_EQ(scene_->transformStack[0].composed, 1);
}

// A model from the builder, its positions packed to a byte per axis, is
// tested where MODELDRAW would draw it.
TEST_F(Collisions, BuiltModelTestedWhereItIsDrawn) {
  MODELBEGIN(20);
  for (const Vector3& corner : {kFloor.a, kFloor.b, kFloor.c}) MODELVERTEX(corner.x, corner.y, corner.z, 0, 0, 0);
  MODELEND();
  MOVE3D(10, 0, 0);
  ROTATE3D(90, 0, 1, 0);
  EXPECT_NEAR(RAYHIT3D(20, 0, 10.2, 3, -0.2, 0, -1, 0), 3, 1e-2);
  EXPECT_EQ(RAYHIT3D(20, 0, 10.2, 3, 0.2, 0, -1, 0), 0);
  EXPECT_EQ(RAYHIT3D(20, 1, 10.2, 3, -0.2, 0, -1, 0), 0);
  EXPECT_EQ(SPHEREHIT3D(20, 0, 0.5, 10.3, 0.4, -0.3), 1);
  EXPECT_EQ(BOXHIT3D(20, 0, 10.2, 0.5, -0.2, 0.6, 0.6), 0);
  EXPECT_EQ(BOXHIT3D(20, 0, 10.2, 0.2, -0.2, 0.6, 0.6), 1);
}

TEST_F(Collisions, BoxStaysAlignedWithTheWorldAxes) {
  addModel(1, {{SpeckAt({1.2f, 0, 0})}});
  addModel(2, {{SpeckAt({0.9f, 0, 0.9f})}});
  ROTATE3D(45, 0, 1, 0);
  // Model point (1.2, 0, 0) is at world (0.85, 0, -0.85): inside a box of
  // half width 1, though outside it in the model's own axes.
  EXPECT_EQ(BOXHIT3D(1, 0, 0, 0, 0, 2, 2), 1);
  // Model point (0.9, 0, 0.9) is at world (1.27, 0, 0): outside.
  EXPECT_EQ(BOXHIT3D(2, 0, 0, 0, 0, 2, 2), 0);
  // Height is the y extent only.
  EXPECT_EQ(BOXHIT3D(1, 0, 0.85, 0.5, -0.85, 0.1, 1.1), 1);
  EXPECT_EQ(BOXHIT3D(1, 0, 0.85, 0.5, -0.85, 0.1, 0.9), 0);
}

// A scaled model is taken back with the rigid inverse: the query's offset
// from the model grows by the scale, the radius does not shrink.
TEST_F(Collisions, ScaledModelsScaleTheQueryOffset) {
  addModel(3, {{kFloor}});
  SCALE3D(2, 2, 2);
  // The drawn triangle covers world (0.4, 0, 0.4), but the query lands at
  // model (0.8, y, 0.8), outside.
  EXPECT_EQ(RAYHIT3D(3, 0, 0.4, 3, 0.4, 0, -1, 0), 0);
  EXPECT_NEAR(RAYHIT3D(3, 0, 0.3, 3, 0.1, 0, -1, 0), 3, 1e-5);
  // A sphere of radius 0.5 at world height 0.4 reaches y = 0 unscaled, but
  // its centre lands 0.8 above the model's plane.
  EXPECT_EQ(SPHEREHIT3D(3, 0, 0.5, 0.1, 0.4, 0.1), 0);
  EXPECT_EQ(SPHEREHIT3D(3, 0, 0.5, 0.1, 0.2, 0.1), 1);
}

TEST_F(Collisions, RayKeepsTheNearestHitAcrossTrianglesAndModels) {
  auto layer = [](float y) { return Corners{{-1, y, -1}, {1, y, -1}, {0, y, 1}}; };
  addModel(4, {{layer(-6), layer(-2)}});
  addModel(4, {{layer(-4)}});
  addModel(4, {{layer(5), layer(8)}});
  // Direction (0, -2, 0) is normalised: factors are distances.
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 0, 0, 0, 0, -2, 0), 2);
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 0, 0, 0, 0, 2, 0), 5);
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 0, -5, 0, 0, -1, 0), 1);
  // Everything lies behind: the hit closest to the origin.
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 0, 10, 0, 0, 1, 0), -2);
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 0, -10, 0, 0, -1, 0), -4);
  EXPECT_FLOAT_EQ(RAYHIT3D(4, 0, 5, 0, 5, 0, 1, 0), 0);
}

TEST_F(Collisions, FramesSelectTheVertexGroup) {
  // Model A: frame 0 at the origin, frame 1 at x = 5. Model B: three
  // frames, only the last one at x = 20.
  addModel(9, {{SpeckAt({0, 0, 0})}, {SpeckAt({5, 0, 0})}});
  addModel(9, {{SpeckAt({-50, 0, 0})}, {SpeckAt({-50, 0, 0})}, {SpeckAt({20, 0, 0})}});
  struct Case {
    double frame, x;
    double hit;
  };
  const Case cases[] = {
      {0, 0, 1}, {0, 5, 0}, {1, 5, 1}, {1, 0, 0},
      {2, 20, 1},  // model A has no frame 2; model B still hits
      {2, 5, 0},   {3, 20, 0}, {-1, 0, 0}, {-1, 20, 0}, {1.9, 5, 1},  // truncated to 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SPHEREHIT3D(9, c.frame, 0.1, c.x, 0, 0), c.hit) << c.frame << " " << c.x;
    EXPECT_EQ(BOXHIT3D(9, c.frame, c.x, 0, 0, 0.1, 0.1), c.hit) << c.frame << " " << c.x;
    EXPECT_FLOAT_EQ(RAYHIT3D(9, c.frame, c.x + 0.001, 1, 0.001, 0, -1, 0), c.hit) << c.frame << " " << c.x;
  }
}

TEST_F(Collisions, SphereHoldingTheFirstVertexHitsAtOnce) {
  addModel(5, {{kFloor}});
  // Centres exactly the radius above a corner: the sphere is tangent to the
  // plane, which the triangle test does not count, but the first vertex of
  // the list is within reach.
  EXPECT_EQ(SPHEREHIT3D(5, 0, 0.5, 0, 0.5, 0), 1);
  EXPECT_EQ(SPHEREHIT3D(5, 0, 0.5, 1, 0.5, 0), 0);
  EXPECT_EQ(SPHEREHIT3D(5, 0, 0.5, 1, 0.49, 0), 1);
  // Bounding rejection and a plain miss beside the triangle.
  EXPECT_EQ(SPHEREHIT3D(5, 0, 0.5, 30, 0, 0), 0);
  EXPECT_EQ(SPHEREHIT3D(5, 0, 0.2, 0.7, 0, 0.7), 0);
}

TEST_F(Collisions, EmptyOddAndOutsideSlotsGiveNoHit) {
  // Slot 10: a model without groups; slot 11: a group of two vertices;
  // slot 12: four vertices, of which only the first three form a triangle.
  addModel(10, {});
  MeshObjectX& two = addModel(11, {{kFloor}});
  two.groups.data[0].triangles.count = 2;
  MeshObjectX& four = addModel(12, {{kFloor, SpeckAt({5, 0, 5})}});
  four.groups.data[0].triangles.count = 4;

  DebugOutput = 1;  // the debug hooks draw nothing here but are reached
  const double slots[] = {0,
                          10,
                          11,
                          -1,
                          4096,
                          1e12,
                          -1e12,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double slot : slots) {
    EXPECT_EQ(SPHEREHIT3D(slot, 0, 100, 0, 0, 0), 0) << slot;
    EXPECT_EQ(BOXHIT3D(slot, 0, 0, 0, 0, 100, 100), 0) << slot;
    EXPECT_EQ(RAYHIT3D(slot, 0, 0.2, 1, 0.2, 0, -1, 0), 0) << slot;
  }
  EXPECT_EQ(SPHEREHIT3D(12, 0, 0.1, 0.2, 0, 0.2), 1);
  EXPECT_EQ(SPHEREHIT3D(12, 0, 0.1, 5, 0, 5), 0);
  EXPECT_FLOAT_EQ(RAYHIT3D(12, 0, 0.2, 1, 0.2, 0, -1, 0), 1);
  EXPECT_EQ(RAYHIT3D(12, 0, 5.001, 1, 5.001, 0, -1, 0), 0);
}

// A test composes the current entry like a draw: queuing more rotations
// afterwards builds on the composed matrix in both cases.
TEST_F(Collisions, TestComposesTheEntryLikeADraw) {
  addModel(6, {{kFloor}});
  ROTATE3D(30, 0, 1, 0);
  SPHEREHIT3D(6, 0, 1, 0, 0, 0);
  ROTATE3D(30, 0, 1, 0);
  scene_->composeModelMatrix();
  float tested[16];
  std::memcpy(tested, scene_->transformStack[0].base, sizeof tested);

  scene_->transformStack[0].resetIdentity();
  ROTATE3D(30, 0, 1, 0);
  scene_->composeModelMatrix();
  ROTATE3D(30, 0, 1, 0);
  scene_->composeModelMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(tested[i], scene_->transformStack[0].base[i]) << i;
}

// The cone works in world coordinates against the model's own triangles and
// bounds; the placement is composed but not applied.
TEST_F(Collisions, ConeAgainstTheModelsOwnCoordinates) {
  addModel(8, {{kFloor}, {SpeckAt({40, 0, 0})}});
  MOVE3D(100, 0, 0);
  struct Case {
    int frame;
    Vector3 apex, axis;
    float halfAngle;
    float hit;
  };
  const Case cases[] = {
      {0, {0.2f, 5, 0.2f}, {0, -1, 0}, 10, 1},
      {0, {0.2f, 5, 0.2f}, {0, 1, 0}, 10, 0},     // pointing away
      {0, {3, 5, 3}, {0, -1, 0}, 10, 0},          // beside it, narrow
      {0, {3, 5, 3}, {0, -1, 0}, 60, 1},          // wide enough
      {0, {100.2f, 5, 0.2f}, {0, -1, 0}, 10, 0},  // where the model is drawn
      {1, {40, 5, 0}, {0, -1, 0}, 5, 1},
      {2, {0.2f, 5, 0.2f}, {0, -1, 0}, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(scene_->coneHit(8, c.frame, c.apex.x, c.apex.y, c.apex.z, c.axis.x, c.axis.y, c.axis.z, c.halfAngle),
              c.hit)
        << c.frame << " " << c.apex.x << " " << c.halfAngle;
  EXPECT_EQ(scene_->transformStack[0].composed, 1);
  EXPECT_EQ(scene_->coneHit(4096, 0, 0.2f, 5, 0.2f, 0, -1, 0, 10), 0);
  EXPECT_EQ(scene_->coneHit(-1, 0, 0.2f, 5, 0.2f, 0, -1, 0, 10), 0);
}
