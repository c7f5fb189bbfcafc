#include "scene3d/nearest_normal.h"

#include <cmath>

#include "scene3d/normal_table.h"

uint8_t NearestNormalIndex(float x, float y, float z) {
  const float squared = x * x + y * y + z * z;
  if (static_cast<double>(squared) > 1e-7) {
    const float length = std::sqrt(squared);
    if (length != 0.0f) {
      x /= length;
      y /= length;
      z /= length;
    }
  }
  float best = 10000.0f;
  int index = 0;
  for (int i = 0; i < NormalTableSize; ++i) {
    const float* t = NormalTable[i];
    // For a unit vector this is 1 - t.n: the distance in direction.
    const float d = std::fabs((x - t[0]) * x + (y - t[1]) * y + (z - t[2]) * z);
    if (d <= best) {
      best = d;
      index = i;
      if (d == 0.0f) break;
    }
  }
  return static_cast<uint8_t>(index);
}
