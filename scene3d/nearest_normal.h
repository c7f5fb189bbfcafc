// Matching a direction to the fixed normal table that packed vertices index.
#pragma once

#include <cstdint>

// The table entry closest in direction to (x, y, z): the largest dot product
// with the normalised vector, the later entry on a tie. A vector too short to
// normalise is used as it is, so a zero vector gives 0.
uint8_t NearestNormalIndex(float x, float y, float z);
