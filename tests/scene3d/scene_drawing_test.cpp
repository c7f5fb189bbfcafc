// A model's recorded mesh drawn through the renderer with the scene's camera,
// culling and a depth test into the simulated screen's back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "scene3d/mesh_object.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"
#include "swr/front_end.h"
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

  // A triangle (-1,-1,z), (1,-1,z), (0,1,z) in one colour (0x00BBGGRR);
  // `reversed` swaps two corners. Its corners run counter-clockwise in the
  // camera's view (y up), which the renderer counts as a back face.
  void drawTriangle(float z, uint32_t colour, bool reversed = false) {
    MeshObjectX model;
    model.palette.append(colour);
    model.groups.append(VertexGroup());
    VertexGroup& group = model.groups.data[0];
    for (int axis = 0; axis < 3; ++axis) {
      group.offset[axis] = 128;
      group.scale[axis] = 1.0f / 64;
    }
    const uint8_t zByte = static_cast<uint8_t>(128 + z * 64);
    PackedVertex corners[3];
    const uint8_t xs[3] = {64, 192, 128}, ys[3] = {64, 64, 192};
    for (int i = 0; i < 3; ++i) {
      corners[i].x = xs[i];
      corners[i].y = ys[i];
      corners[i].z = zByte;
    }
    if (reversed) std::swap(corners[1], corners[2]);
    for (const PackedVertex& corner : corners) group.packed.append(corner);
    model.buildTriangles();
    swr::DrawMeshes(model.renderMeshes.data[0], 1);
  }

  uint16_t pixel(int x, int y) const { return display::Pixel(x, y); }
  uint16_t depthAt(int x, int y) const { return ScreenInstance.depthBuffer[x + y * kWidth]; }

  Rainbows3D scene_;
};

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

}  // namespace

TEST_F(SceneDrawing, KnownTriangleAtAKnownDepth) {
  drawTriangle(0, kRed);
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
  drawTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kBackground);
  drawTriangle(0, kGreen, true);
  EXPECT_EQ(pixel(160, 120), kGreen565);

  CULLMODE3D(-1);  // front faces culled
  drawTriangle(0.5f, kBlue, true);
  EXPECT_EQ(pixel(160, 120), kGreen565);
  drawTriangle(0.5f, kRed);
  EXPECT_EQ(pixel(160, 120), kRed565);

  CULLMODE3D(0);  // none
  drawTriangle(0.75f, kBlue, true);
  EXPECT_EQ(pixel(160, 120), kBlue565);
}

TEST_F(SceneDrawing, NearerTrianglesHideFartherOnesInAnyOrder) {
  drawTriangle(0, kRed);
  drawTriangle(-1, kGreen);  // farther: hidden
  EXPECT_EQ(pixel(160, 120), kRed565);
  const uint16_t redDepth = depthAt(160, 120);
  drawTriangle(1, kBlue);  // nearer: drawn
  EXPECT_EQ(pixel(160, 120), kBlue565);
  EXPECT_LT(depthAt(160, 120), redDepth);
}

TEST_F(SceneDrawing, ClearDepthLetsLaterPixelsThrough) {
  // A depth buffer of zeros hides everything.
  std::fill(ScreenInstance.depthBuffer, ScreenInstance.depthBuffer + kWidth * kHeight, 0);
  drawTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kBackground);

  CLEARDEPTH3D();
  for (int i = 0; i < kWidth * kHeight; ++i) ASSERT_EQ(ScreenInstance.depthBuffer[i], kEmptyDepth) << i;
  drawTriangle(0, kRed);
  EXPECT_EQ(pixel(160, 120), kRed565);

  // A farther triangle is hidden until the depth is cleared again.
  drawTriangle(-1, kGreen);
  EXPECT_EQ(pixel(160, 120), kRed565);
  CLEARDEPTH3D();
  drawTriangle(-1, kGreen);
  EXPECT_EQ(pixel(160, 120), kGreen565);
}
