// Models built with the builder and drawn with MODELDRAW into the back buffer
// of a started device, placed by the transform stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/drawing_commands.h"
#include "graphics/opengl_rainbows.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"
#include "scene3d/transform_stack.h"
#include "tests/scene3d/known_triangle.h"
#include "tests/scene3d/scene_colours.h"
#include "tests/support/started_runtime.h"

namespace {

class ModelDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    started::StartDevice();
    Scene3DInstance = new Rainbows3D(DeviceInstance);
    NewPicture();
    BEGIN3D(1, 100, 60);
    CAMERA3D(0, 0, 5, 0, 0, 0);
  }
  void TearDown() override {
    delete Scene3DInstance;
    Scene3DInstance = nullptr;
    BuilderSlot = -1;
    Texture3DA = Texture3DB = -1;
    started::StopDevice();
  }
  static void NewPicture() {
    CLEARSCREEN();
    CLEARDEPTH3D();
  }
  static uint16_t pixel(int x, int y) { return started::BackPixel(x, y); }
  static std::vector<uint16_t> backBuffer() {
    return std::vector<uint16_t>(ScreenInstance.backBuffer, ScreenInstance.backBuffer + 320 * 240);
  }
};

// The triangle (-1,-1), (1,-1), (0,1) at z 0: around the screen's centre it
// covers x 140..180 of row 120; one unit is about 42 pixels there.
void BuildTriangle(int slot, uint32_t colour) {
  MODELBEGIN(slot);
  MODELVERTEX(-1, -1, 0, 0, 0, colour);
  MODELVERTEX(1, -1, 0, 0, 0, colour);
  MODELVERTEX(0, 1, 0, 0, 0, colour);
  MODELEND();
}

}  // namespace

TEST_F(ModelDrawing, BuiltTriangleIsDrawnWhereTheStackPlacesIt) {
  BuildTriangle(1, kRed);
  EXPECT_EQ(Scene3DInstance->objectSlots.data[1].loaded, 1);
  EXPECT_EQ(MODELTRIANGLES(1), 1);
  MODELDRAW(1, 0);
  EXPECT_EQ(pixel(160, 120), kRed565);
  EXPECT_EQ(pixel(170, 120), kRed565);
  EXPECT_EQ(pixel(210, 120), kBlack);
  EXPECT_EQ(pixel(160, 40), kBlack);
  const std::vector<uint16_t> centred = backBuffer();

  NewPicture();
  MOVE3D(1, 0, 0);
  MODELDRAW(1, 0);
  EXPECT_EQ(pixel(170, 120), kBlack);
  EXPECT_EQ(pixel(210, 120), kRed565);

  // The camera's view is back in place after the draw: a triangle drawn
  // straight through the renderer lands at the centre.
  DrawKnownTriangle(0.5f, kGreen);
  EXPECT_EQ(pixel(160, 120), kGreen565);

  // MODELDRAWANIM draws its first frame as MODELDRAW does.
  POP3D();
  NewPicture();
  MODELDRAWANIM(1, 0, 7, 0.5, 1);
  EXPECT_EQ(backBuffer(), centred);

  // Frames the model does not have draw nothing.
  NewPicture();
  for (double frame : {1.0, -1.0, 1e9}) MODELDRAW(1, frame);
  MODELDRAW(2, 0);  // an empty slot
  EXPECT_EQ(pixel(160, 120), kBlack);
}

TEST_F(ModelDrawing, SceneSlotsWithoutTexturesDrawUntextured) {
  DeviceInstance->spriteTexture(3)->makePlaceholder();
  BuildTriangle(1, kRed);
  ObjectSlot& slot = Scene3DInstance->objectSlots.data[1];
  slot.sceneFlag = 1;
  TEXTURES3D(3, -1);
  ASSERT_EQ(BoundSprite, 3);
  MODELDRAW(1, 0);
  EXPECT_EQ(BoundSprite, -1);
  EXPECT_EQ(pixel(160, 120), kRed565);

  // With texture entries the sprite chosen by TEXTURES3D stays bound.
  slot.textures.append(0);
  MODELDRAW(1, 0);
  EXPECT_EQ(BoundSprite, 3);
}
