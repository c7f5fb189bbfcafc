// A fixture that gives the 3D commands a fresh scene of their own and puts
// the global 3D settings, the model builder's slot and the debug switch back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/debug_output.h"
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
    DebugOutput = 0;
  }
  Rainbows3D* scene_ = nullptr;
};
