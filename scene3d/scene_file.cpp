#include "scene3d/scene_file.h"

#include "scene3d/rainbows3d.h"

int LoadSceneFile(const char*, ObjectSlot& slot, int32_t) {
  slot.loaded = 1;
  slot.sceneFlag = 1;
  return 1;
}
