// Loading kvx model files in tests with what the loader prints kept apart.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "scene3d/mesh_object.h"

// MeshObject::loadKvx, its printed lines stored in `printed` when given.
inline int LoadKvxPrinting(MeshObject& object, const std::string& path, std::string* printed = nullptr,
                           bool decode = false) {
  testing::internal::CaptureStdout();
  const int result = object.loadKvx(path.c_str(), decode);
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  return result;
}
