// A test fixture that gives the 3D commands a fresh scene without a device
// and restores the global 3D settings afterwards.
#pragma once

#include <gtest/gtest.h>

#include "scene3d/rainbows3d.h"

class FreshScene : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = new Rainbows3D(nullptr);
    Scene3DInstance = scene_;
  }
  void TearDown() override {
    Scene3DInstance = nullptr;
    delete scene_;
    Texture3DA = Texture3DB = -1;
    Texture3DMode = 0;
    CullSetting3D = 0;
    BuilderSlot = -1;
  }
  Rainbows3D* scene_ = nullptr;
};
