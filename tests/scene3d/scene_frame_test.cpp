// The 3D commands on a started graphics device: entering 3D, drawing a model
// with the camera, depth test and culling into the back buffer, textures,
// 3D sprites and the way back to 2D drawing.
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/drawing_commands.h"
#include "graphics/opengl_rainbows.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"
#include "swr/front_end.h"
#include "tests/scene3d/known_triangle.h"
#include "tests/scene3d/scene_colours.h"
#include "tests/support/started_runtime.h"

namespace {

class SceneFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    started::StartDevice();
    Scene3DInstance = new Rainbows3D(DeviceInstance);
    CLEARSCREEN();
  }
  void TearDown() override {
    delete Scene3DInstance;
    Scene3DInstance = nullptr;
    Texture3DA = Texture3DB = -1;
    Texture3DMode = 0;
    CullSetting3D = 0;
    started::StopDevice();
  }
  // 3D with the camera 5 units in front of the origin, looking at it.
  static void Enter3D() {
    BEGIN3D(1, 100, 60);
    CAMERA3D(0, 0, 5, 0, 0, 0);
  }
  static uint16_t centre() { return started::BackPixel(160, 120); }
};

}  // namespace

TEST_F(SceneFrame, KnownTriangleWithDepthAndCullingThenBackTo2D) {
  Enter3D();
  // Nothing is culled after BEGIN3D, and the depth buffer starts empty.
  DrawKnownTriangle(0, kRed);
  EXPECT_EQ(centre(), kRed565);
  EXPECT_EQ(started::BackPixel(5, 5), kBlack);
  EXPECT_NEAR(ScreenInstance.depthBuffer[120 * started::Width + 160], 13239, 16);

  DrawKnownTriangle(-1, kGreen);  // farther: hidden
  EXPECT_EQ(centre(), kRed565);
  CULLMODE3D(1);
  DrawKnownTriangle(1, kBlue);  // nearer but a back face: culled
  EXPECT_EQ(centre(), kRed565);
  DrawKnownTriangle(-1, kBlue, true);  // a front face, still farther
  EXPECT_EQ(centre(), kRed565);

  CLEARDEPTH3D();
  DrawKnownTriangle(-1, kGreen, true);  // the same depth now passes
  EXPECT_EQ(centre(), kGreen565);

  // A second BEGIN3D in the frame turns culling off again.
  BEGIN3D(1, 100, 60);
  CAMERA3D(0, 0, 5, 0, 0, 0);
  DrawKnownTriangle(0.5f, kBlue);
  EXPECT_EQ(centre(), kBlue565);

  // Back to 2D: the whole screen, no depth test over the 3D pixels.
  END3D();
  EXPECT_EQ(DeviceInstance->viewportW, started::Width);
  EXPECT_EQ(DeviceInstance->viewportH, started::Height);
  SETPIXEL(160, 120, 0x0000FF);
  EXPECT_EQ(centre(), kRed565);
}

TEST_F(SceneFrame, PerspectiveFollowsTheViewportAspect) {
  // A viewport of 320 x 120 gives aspect 8/3. At distance 5 with a 60-degree
  // view the triangle is 1 unit wide at its middle height, which covers
  // 1 / (2 x 5 x tan 30 x 8/3) of the width: 0.065 x 320 = 20.8 columns
  // (the whole screen's 4/3 would give twice as many).
  DeviceInstance->setViewport(0, 0, 320, 120);
  Enter3D();
  DrawKnownTriangle(0, kRed);
  int columns = 0;
  for (int x = 0; x < started::Width; ++x) columns += started::BackPixel(x, 60) == kRed565;
  EXPECT_NEAR(columns, 21, 2);
}

TEST_F(SceneFrame, TexturesRefuseSpritesOutsideTheTable) {
  GRABSPRITE(3, 0, 0, 8, 8);
  TEXTURES3D(3, 4);
  EXPECT_EQ(Texture3DA, 3);
  EXPECT_EQ(Texture3DB, 4);
  EXPECT_EQ(BoundSprite, 3);

  const double refused[][2] = {{OpenGLRainbows::SpriteCount, 4}, {3, OpenGLRainbows::SpriteCount}, {1e12, 0}};
  for (const auto& sprites : refused) {
    TEXTURES3D(sprites[0], sprites[1]);
    EXPECT_EQ(Texture3DA, 3) << sprites[0];
    EXPECT_EQ(Texture3DB, 4) << sprites[1];
    EXPECT_EQ(BoundSprite, 3);
  }

  TEXTURES3D(-1, 2);  // a negative sprite unbinds
  EXPECT_EQ(Texture3DA, -1);
  EXPECT_EQ(BoundSprite, -1);

  TEXTURES3D(3, 4);
  BEGIN3D(1, 100, 60);  // no texture in a fresh 3D scene
  EXPECT_EQ(Texture3DA, -1);
  EXPECT_EQ(Texture3DB, -1);
  EXPECT_EQ(BoundSprite, -1);
}

TEST_F(SceneFrame, Sprite3DRestoresTheChosenCulling) {
  Enter3D();
  swr::CullFace(swr::FaceFront);  // as 2D drawing leaves it
  SPRITE3D(70000, 1, 2, 3, 4);     // culling 0 as BEGIN3D chose it
  DrawKnownTriangle(0, kRed, true);
  EXPECT_EQ(centre(), kRed565);
  DrawKnownTriangle(0.5f, kGreen);
  EXPECT_EQ(centre(), kGreen565);

  CULLMODE3D(1);
  SPRITE3D(1, 0, 0, 0, 0);
  DrawKnownTriangle(0.75f, kBlue);  // back face: still culled
  EXPECT_EQ(centre(), kGreen565);
}
