/*
 * Tests the 3D scene object's state and the commands that only change state, without drawing
 * anything. Tests built on TEST construct their own Rainbows3D with no device. SceneCommands tests
 * use the FreshScene fixture and reach the scene through scene_ and through the global command
 * functions. Several tests read the software renderer's global state through swr::GlobalState() to
 * see what a command passed on to it. Tests that change globals such as DebugOutput set them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "core/debug_output.h"
#include "core/number_array.h"
#include "scene3d/command_arguments.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"
#include "swr/front_end.h"
#include "swr/render_state.h"
#include "tests/files/ends_with_error.h"
#include "tests/scene3d/fresh_scene.h"

namespace {

class SceneCommands : public FreshScene {};

}  // namespace

TEST(Scene3D, ConstructionGivesExactly4096EmptySlots) {
  Rainbows3D scene(nullptr);
  EXPECT_EQ(scene.objectSlots.count, 4096);
  // The table holds 4096 slots but has room for 4224, which is 128 more than it uses.
  EXPECT_EQ(scene.objectSlots.capacity, 4224);
  EXPECT_EQ(scene.normalsMode, 2);
  EXPECT_EQ(scene.frameFlag, 0);
  EXPECT_EQ(scene.transformDepth, 0);
  for (int s : {0, 4095}) {
    const ObjectSlot* slot = scene.findSlot(s);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->loaded, 0);
    EXPECT_EQ(slot->sceneFlag, 0);
    EXPECT_EQ(slot->meshes.count, 0);
    EXPECT_EQ(slot->textures.count, 0);
  }
  // findSlot returns a pointer into objectSlots.data itself, not a copy of the slot.
  EXPECT_EQ(scene.findSlot(4095), &scene.objectSlots.data[4095]);
  for (int s : {-1, 4096, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
    EXPECT_EQ(scene.findSlot(s), nullptr) << s;

  // A filled slot is released with the scene.
  ObjectSlot& last = *scene.findSlot(4095);
  // The last slot gets one nested mesh, group, packed vertex and texture. When the test ends, the
  // scene's destructor has to release all of them.
  last.meshes.append(MeshObjectX());
  last.meshes.data[0].groups.append(VertexGroup());
  last.meshes.data[0].groups.data[0].packed.append(PackedVertex());
  last.textures.append(3);
  last.loaded = 1;
}

TEST(Scene3D, FrameFlagAndCameraUp) {
  Rainbows3D scene(nullptr);
  scene.setFrameFlag(1);
  EXPECT_EQ(scene.frameFlag, 1);
  scene.setFrameFlag(0);
  EXPECT_EQ(scene.frameFlag, 0);
  scene.setCameraUp(0, 0, -1);
  EXPECT_EQ(scene.up[2], -1.0f);
}

TEST(CommandArguments, DrawSizesAreClampedAndLevelsBecomeBytes) {
  const double nan = std::nan("");
  struct SizeCase {
    double in;
    float out;
  } sizes[] = {{0.5, 1.0f}, {1000, 512.0f}, {512, 512.0f}, {3.25, 3.25f}, {nan, 1.0f}, {-7, 1.0f}};
  for (const SizeCase& c : sizes) EXPECT_EQ(ArgumentToDrawSize(c.in), c.out) << c.in;

  struct LevelCase {
    double in;
    int out;
  } levels[] = {{0.0, 0}, {0.5, 127}, {1.0, 255}, {2.0, 254}, {-1.0, 0}};
  for (const LevelCase& c : levels) EXPECT_EQ(ArgumentToByteLevel(c.in), c.out) << c.in;
}

TEST_F(SceneCommands, TexModeTruncatesAndCullModeTakesTheSign) {
  TEXMODE3D(2.9);
  EXPECT_EQ(Texture3DMode, 2);

  // This is a reference, so it shows the renderer's mode after each command.
  const int32_t& rendererCull = swr::GlobalState().geometryStage.cullMode;
  struct Case {
    double sign;
    int32_t setting;
    int32_t rendererMode;  // 0 none, 1 back faces, 2 front faces
  } cases[] = {{0.2, 1, 1}, {-3, -1, 2}, {0, 0, 0}, {1e300, 1, 1}};
  for (const Case& c : cases) {
    CULLMODE3D(c.sign);
    EXPECT_EQ(CullSetting3D, c.setting) << c.sign;
    EXPECT_EQ(rendererCull, c.rendererMode) << c.sign;
  }
  // Any other mode leaves the renderer's culling as it was.
  swr::CullFace(swr::FaceFront);
  // 2 is none of the three signs, so the front-face culling set just before stays.
  scene_->setCullMode(2);
  EXPECT_EQ(rendererCull, 2);
}

TEST_F(SceneCommands, CameraReplacesTheViewAndResetsTheTransformStack) {
  swr::RenderState& state = swr::GlobalState();
  auto top = [&state] {
    const int32_t* m = state.modelView[state.modelViewTop];
    return std::vector<int32_t>(m, m + 16);
  };
  // The expected views are built directly with swr calls. The matrix is then reset so that
  // CAMERA3D starts from identity as well.
  swr::LoadIdentity();
  swr::LookAt(1, 2, 10, 0, 0, 0, 0, 1, 0);
  const std::vector<int32_t> firstView = top();
  swr::LookAt(-4, 0, 3, 0, 1, 0, 0, 0, -1);
  const std::vector<int32_t> secondView = top();
  swr::LoadIdentity();

  // Every field of entry 0 is made dirty first, so the camera's reset of it can be seen.
  scene_->transformDepth = 3;
  TransformEntry& entry = scene_->transformStack[0];
  entry.position[0] = 5;
  entry.scale[1] = 2;
  entry.rotationCount = 2;
  entry.matrixCount = 1;
  entry.base[3] = 7;
  entry.composed = 0;
  CAMERA3D(1, 2, 10, 0, 0, 0);  // up (0, 1, 0) from construction on
  EXPECT_EQ(top(), firstView);
  EXPECT_EQ(scene_->transformDepth, 0);
  EXPECT_EQ(entry.position[0], 0.0f);
  EXPECT_EQ(entry.scale[1], 1.0f);
  EXPECT_EQ(entry.rotationCount, 0);
  EXPECT_EQ(entry.matrixCount, 0);
  EXPECT_EQ(entry.base[3], 0.0f);
  // The base matrix is back to identity, and the composed flag shows it needs no new composition.
  EXPECT_EQ(entry.base[15], 1.0f);
  EXPECT_EQ(entry.composed, 1);

  // A second camera replaces the first view and uses the stored up vector.
  CAMERAUP3D(0, 0, -1);
  // The up vector (0, 0, -1) stored by CAMERAUP3D matches the one used for secondView.
  CAMERA3D(-4, 0, 3, 0, 1, 0);
  EXPECT_EQ(top(), secondView);
}

TEST_F(SceneCommands, ProjectLeavesTheOutputsAlone) {
  double x = 1, y = 2, z = 3;
  // The output arguments hold the same values after the call.
  PROJECT3D(4, 5, 6, x, y, z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
}

TEST(DebugPrint, PrintsTheTextAndOneLineFeedInBothModes) {
  for (int mode : {0, 1}) {
    DebugOutput = mode;
    ::testing::internal::CaptureStdout();
    DEBUGPRINT("x");
    // The flush lets everything written reach the capture before it is read.
    std::fflush(stdout);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "x\n") << mode;
  }
  DebugOutput = 0;
}

TEST_F(SceneCommands, ReservedLevelsNeedAFilledArray) {
  NumberArray levels;
  levels.dimFromList(3, 0.0, 0.5, 1.0);
  // A dimensioned three-element array is accepted and the program goes on.
  RESERVED3D10(levels);  // goes on
  NumberArray neverDimensioned;
  EXPECT_ENDS_WITH_ERROR(RESERVED3D10(neverDimensioned), 9);
  // An array dimensioned to zero ends with the same error 9 as one never dimensioned.
  EXPECT_ENDS_WITH_ERROR(
      {
        levels.dim(0);
        RESERVED3D10(levels);
      },
      9);
}
