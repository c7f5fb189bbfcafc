/*
 * Checks three NormalTable entries against known vectors, and checks that all NormalTableSize
 * entries have unit length within 1e-5.
 */
#include "scene3d/normal_table.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(NormalTable, KnownEntriesAndUnitLength) {
  struct Known {
    int index;
    float x, y, z;
  };
  const Known known[] = {
      {0, -0.525731f, 0.000000f, 0.850651f},
      {5, 0.0f, 0.0f, 1.0f},
      {161, -0.688191f, -0.587785f, -0.425325f},
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.index);
    EXPECT_FLOAT_EQ(NormalTable[k.index][0], k.x);
    EXPECT_FLOAT_EQ(NormalTable[k.index][1], k.y);
    EXPECT_FLOAT_EQ(NormalTable[k.index][2], k.z);
  }
  // Entry 0 is the normal that vertices keep when no normals are computed.
  for (int i = 0; i < NormalTableSize; ++i) {
    const float* n = NormalTable[i];
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5) << "entry " << i;
  }
}
