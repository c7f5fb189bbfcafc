// Scene files: an INI text starting ";KVW" that lists kvx models and the
// texture pictures meant for them, loaded together into one object slot.
//
//   [textures]            [objects]
//   count=N               count=M
//   1=picture.bmp         1=model.kvx
//   ...                   1ta=1   (texture numbers of object 1, 1-based)
//                         1tb=2
//
// File names are relative to the scene file's directory.
#pragma once

#include <cstdint>

struct ObjectSlot;

// The most textures or objects a scene lists; a larger count marks a damaged
// file and reads as none.
constexpr int MaxSceneEntries = 4096;

// The most packed vertices the objects of one scene hold together. A scene
// may name one model many times, each object keeping its own copy, so a few
// bytes of scene could otherwise ask for any multiple of a model.
constexpr int64_t MaxSceneVertices = int64_t{1} << 18;

// Fills the empty `slot` with the scene's objects (each loaded, its triangle
// lists and bounds built, its texture numbers made 0-based) and one texture
// entry per listed picture: 1 when the picture was read and made into a
// texture, 0 when it could not be. Pixels of `colourKey` (0xBBGGRR) are
// transparent. Entries that cannot be found leave their object empty, and
// so does a model that would take the scene past MaxSceneVertices ("# malloc
// error" and its path printed). The slot is a loaded scene afterwards
// whatever the entries held, so the result is always 1.
int LoadSceneFile(const char* fileName, ObjectSlot& slot, int32_t colourKey);
