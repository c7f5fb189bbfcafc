#include "scene3d/scene_file.h"

#include <cstdio>
#include <string>

#include "core/dyn_string.h"
#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "files/ini_file.h"
#include "graphics/rgba_image.h"
#include "graphics/sprite_texture.h"
#include "scene3d/rainbows3d.h"

namespace {

// The scene's directory: its name up to and including the last slash or
// backslash; empty for a name without one.
std::string SceneDirectory(const char* fileName) {
  const std::string name = fileName;
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

int EntryCount(IniFile& ini, const char* section) {
  const int count = TruncateToInt(ini.getValue(DynString(section), DynString("count")).toNumber());
  return count < 0 || count > MaxSceneEntries ? 0 : count;
}

// The value of a key named by an entry number and an optional suffix.
DynString EntryValue(IniFile& ini, const char* section, int number, const char* suffix = "") {
  return ini.getValue(DynString(section), DynString((std::to_string(number) + suffix).c_str()));
}

// The path to open for an entry's file, through the resource archive.
bool ResolveEntry(const std::string& directory, const DynString& value, char* path, size_t size) {
  const std::string name = directory + value.cStr();
  if (!PrimaryArchive) {
    if (name.size() >= size) return false;
    name.copy(path, name.size());
    path[name.size()] = '\0';
    return true;
  }
  return PrimaryArchive->resolve(name.c_str(), path, size) == 1;
}

// Texture numbers in the file count from 1; 0, missing and negative ones
// stay as they are.
int TextureNumber(IniFile& ini, int object, const char* suffix) {
  const int number = TruncateToInt(EntryValue(ini, "objects", object, suffix).toNumber());
  return number > 0 ? number - 1 : number;
}

int32_t LoadSceneTexture(const char* path, int32_t colourKey) {
  RgbaImage image;
  if (!image.readPicture(path, colourKey)) return 0;
  SpriteTexture texture;
  texture.fromImage(image, 0, nullptr);
  return texture.pixels != nullptr ? 1 : 0;
}

// An element of the slot's object list as a freshly made one.
void ResetObject(MeshObjectX& object) {
  object.clear(true);
  object.renderMeshes.count = 0;
  object.tinted = 0;
  object.ta = 0;
  object.tb = 0;
}

int64_t PackedVertexCount(const MeshObject& object) {
  int64_t count = 0;
  for (int g = 0; g < object.groups.count; ++g) count += object.groups.data[g].packed.count;
  return count;
}

// Loads an object's model unless it would take the scene's vertices past
// the limit; `sceneVertices` counts those of the objects loaded so far.
void LoadSceneModel(MeshObjectX& object, const char* path, int64_t& sceneVertices) {
  object.loadKvx(path, false);
  const int64_t count = PackedVertexCount(object);
  if (count > MaxSceneVertices - sceneVertices) {
    std::printf("# malloc error\n%s\n", path);
    ResetObject(object);
    return;
  }
  sceneVertices += count;
}

}  // namespace

int LoadSceneFile(const char* fileName, ObjectSlot& slot, int32_t colourKey) {
  slot.loaded = 1;
  slot.sceneFlag = 1;
  IniFile ini;
  ini.load(DynString(fileName));
  const std::string directory = SceneDirectory(fileName);
  char path[BundleArchive::kPathSize];

  const int textureCount = EntryCount(ini, "textures");
  slot.textures.reserve(textureCount);
  slot.textures.count = textureCount;
  for (int i = 1; i <= textureCount; ++i) {
    int32_t& entry = slot.textures.data[i - 1];
    entry = 0;
    if (ResolveEntry(directory, EntryValue(ini, "textures", i), path, sizeof path))
      entry = LoadSceneTexture(path, colourKey);
  }

  int64_t sceneVertices = 0;
  const int objectCount = EntryCount(ini, "objects");
  slot.meshes.reserve(objectCount);
  slot.meshes.count = objectCount;
  for (int j = 1; j <= objectCount; ++j) {
    MeshObjectX& object = slot.meshes.data[j - 1];
    ResetObject(object);
    if (ResolveEntry(directory, EntryValue(ini, "objects", j), path, sizeof path))
      LoadSceneModel(object, path, sceneVertices);
    object.ta = TextureNumber(ini, j, "ta");
    object.tb = TextureNumber(ini, j, "tb");
    object.buildTriangles();
    object.computeBounds();
  }
  ini.flush();
  return 1;
}
