// A model's recorded mesh drawn through the renderer with the scene's camera,
// culling and a depth test into the simulated screen's back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "scene3d/mesh_object.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"
#include "swr/front_end.h"
#include "tests/scene3d/known_triangle.h"
#include "tests/scene3d/scene_colours.h"
#include "tests/support/open_display.h"

namespace {

constexpr int kWidth = display::Width;
constexpr int kHeight = display::Height;
constexpr uint16_t kBackground = 0x1234;
constexpr uint16_t kEmptyDepth = 0xFFFF;

class SceneDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene3DInstance = &scene_;
    display::Open();
    std::fill(ScreenInstance.backBuffer, ScreenInstance.backBuffer + kWidth * kHeight, kBackground);
    std::fill(ScreenInstance.depthBuffer, ScreenInstance.depthBuffer + kWidth * kHeight, kEmptyDepth);
    swr::Viewport(0, 0, kWidth, kHeight);
    swr::Perspective(60, static_cast<float>(kWidth) / kHeight, 1, 100);
    swr::EnableDepthTest(1);
    swr::LoadIdentity();
    CAMERA3D(0, 0, 5, 0, 0, 0);
  }
  void TearDown() override {
    Scene3DInstance = nullptr;
    CullSetting3D = 0;
  }

  uint16_t pixel(int x, int y) const { return display::Pixel(x, y); }
  uint16_t depthAt(int x, int y) const { return ScreenInstance.depthBuffer[x + y * kWidth]; }

  Rainbows3D scene_{nullptr};
};

}  // namespace

TEST_F(SceneDrawing, KnownTriangleAtAKnownDepth) {
  DrawKnownTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kRed565);
  EXPECT_EQ(pixel(160, 125), kRed565);
  // Outside the triangle nothing is touched.
  EXPECT_EQ(pixel(5, 5), kBackground);
  EXPECT_EQ(depthAt(5, 5), kEmptyDepth);
  EXPECT_EQ(pixel(100, 60), kBackground);  // above the left edge
  // Eye distance 5 with near 1 and far 100: (61/99 + 1) / 2 of the depth
  // range, whose top stored value is 0x3FFF: 0.808 x 0x3FFF = 13239.
  EXPECT_NEAR(depthAt(160, 120), 13239, 16);
}

TEST_F(SceneDrawing, CullingFollowsTheWinding) {
  CULLMODE3D(1);  // back faces culled
  DrawKnownTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kBackground);
  DrawKnownTriangle(0, kGreen, true);
  EXPECT_EQ(pixel(160, 120), kGreen565);

  CULLMODE3D(-1);  // front faces culled
  DrawKnownTriangle(0.5f, kBlue, true);
  EXPECT_EQ(pixel(160, 120), kGreen565);
  DrawKnownTriangle(0.5f, kRed);
  EXPECT_EQ(pixel(160, 120), kRed565);

  CULLMODE3D(0);  // none
  DrawKnownTriangle(0.75f, kBlue, true);
  EXPECT_EQ(pixel(160, 120), kBlue565);
}

TEST_F(SceneDrawing, NearerTrianglesHideFartherOnesInAnyOrder) {
  DrawKnownTriangle(0, kRed);
  DrawKnownTriangle(-1, kGreen);  // farther: hidden
  EXPECT_EQ(pixel(160, 120), kRed565);
  const uint16_t redDepth = depthAt(160, 120);
  DrawKnownTriangle(1, kBlue);  // nearer: drawn
  EXPECT_EQ(pixel(160, 120), kBlue565);
  EXPECT_LT(depthAt(160, 120), redDepth);
}

TEST_F(SceneDrawing, ClearDepthLetsLaterPixelsThrough) {
  // A depth buffer of zeros hides everything.
  std::fill(ScreenInstance.depthBuffer, ScreenInstance.depthBuffer + kWidth * kHeight, 0);
  DrawKnownTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kBackground);

  CLEARDEPTH3D();
  for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(ScreenInstance.depthBuffer[i], kEmptyDepth) << i;
  DrawKnownTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kRed565);

  // A farther triangle is hidden until the depth is cleared again.
  DrawKnownTriangle(-1, kGreen);
  EXPECT_EQ(pixel(160, 120), kRed565);
  CLEARDEPTH3D();
  DrawKnownTriangle(-1, kGreen);
  EXPECT_EQ(pixel(160, 120), kGreen565);
}
