/*
 * Searches the normal table linearly for the entry minimising |1 - t·n| against the normalised
 * input, stopping at an exact match.
 */
#include "scene3d/nearest_normal.h"

#include <cmath>

#include "scene3d/normal_table.h"
#include "scene3d/vector3.h"

uint8_t NearestNormalIndex(float vx, float vy, float vz) {
  const Vector3 unit = Normalized(Vector3{vx, vy, vz});
  const float x = unit.x, y = unit.y, z = unit.z;
  // This start lies above any possible score; for unit vectors |1 - t·n| is at most 2.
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
