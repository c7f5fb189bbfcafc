// Scene files: an INI text starting ";KVW" that lists kvx models and the
// texture pictures meant for them, loaded together into one object slot.
#pragma once

#include <cstdint>

struct ObjectSlot;

// Fills the empty `slot` with the scene's objects and texture entries; pixels
// of `colourKey` (0xBBGGRR) in the pictures are transparent. The slot is a
// loaded scene afterwards whatever the entries held, so the result is 1.
int LoadSceneFile(const char* fileName, ObjectSlot& slot, int32_t colourKey);
