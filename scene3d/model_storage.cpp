/*
 * Loads and saves slot contents. MODELLOAD resolves the program's file name through the resource
 * archive, writes the resolved path back into the caller's string and calls loadObject. loadObject
 * empties the slot and reads either a scene file, chosen by the file's first four bytes, or a
 * single kvx model into part 0, building its triangles and bounds. MODELSAVE writes part 0 as a
 * kvx file.
 */
#include <cstdio>
#include <cstring>

#include "core/dyn_string.h"
#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "files/file_signature.h"
#include "graphics/opengl_rainbows.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/scene_file.h"

namespace {

constexpr char kSceneSignature[4] = {';', 'K', 'V', 'W'};

// Whether the file starts with the scene file's signature.
bool IsSceneFile(const char* fileName) { return FileStartsWith(fileName, kSceneSignature, sizeof kSceneSignature); }

}  // namespace

void ResizeMeshArray(GrowArray<MeshObjectX>& meshes, int n) { meshes.reserve(n); }

int32_t Rainbows3D::loadObject(const char* fileName, int32_t slotNumber, const char* sceneName) {
  ObjectSlot* slot = findSlot(slotNumber);
  if (slot == nullptr) return 0;
  // The loaded contents replace the part the builder was writing to.
  if (slotNumber == BuilderSlot) BuilderSlot = -1;
  EmptyObjectSlot(*slot);
  if (IsSceneFile(fileName)) {
    // Without a device, scene textures are keyed with the default transparent colour.
    const int32_t colourKey = device != nullptr ? device->transparentColour : OpenGLRainbows::DefaultTransparentColour;
    return LoadSceneFile(sceneName != nullptr ? sceneName : fileName, *slot, colourKey);
  }
  ResizeMeshArray(slot->meshes, 1);
  slot->meshes.count = 1;
  MeshObjectX& part = slot->meshes.data[0];
  // On failure the slot keeps one part and stays unloaded, because EmptyObjectSlot already set
  // loaded to 0.
  if (!part.loadKvx(fileName, false) || part.groups.count < 1 || part.groups.data[0].packed.count < 1) return 0;
  slot->sceneFlag = 0;
  slot->loaded = 1;
  part.buildTriangles();
  part.computeBounds();
  return 1;
}

int32_t Rainbows3D::saveObject(const char* fileName, int32_t slotNumber) {
  ObjectSlot* slot = findSlot(slotNumber);
  // The result of saveKvx is not checked, which is why the status is always 1.
  if (slot != nullptr && slot->meshes.count > 0) slot->meshes.data[0].saveKvx(fileName);
  return 1;
}

double MODELSAVE(const DynString& file, double slot) {
  return Scene3DInstance->saveObject(file.cStr(), TruncateToInt(slot));
}

double MODELLOAD(DynString& file, double slot) {
  const int32_t slotNumber = TruncateToInt(slot);
  // Without an archive the command returns 0, even for a file that exists on disk.
  if (Scene3DInstance->findSlot(slotNumber) == nullptr || PrimaryArchive == nullptr) return 0;
  // Resolved in a buffer of its own: a failed lookup may empty its output,
  // and the program's variable keeps its name then.
  char name[BundleArchive::kPathSize];
  char path[BundleArchive::kPathSize];
  // Names longer than kPathSize - 1 characters are truncated here.
  std::snprintf(name, sizeof name, "%s", file.cStr());
  if (!PrimaryArchive->resolve(name, path, sizeof path)) return 0;
  // The copy includes the terminator, and recountLength then makes the string's length match the
  // raw bytes written into its buffer.
  std::memcpy(file.buffer(sizeof path), path, std::strlen(path) + 1);
  file.recountLength();
  return Scene3DInstance->loadObject(file.cStr(), slotNumber, name);
}
