// The fixed table of unit vectors that packed model vertices index for their
// normal, tangent and bitangent.
#pragma once

constexpr int NormalTableSize = 162;

extern const float NormalTable[NormalTableSize][3];
