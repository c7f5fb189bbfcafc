#include "scene3d/mesh_object.h"

int MeshObject::loadKvx(const char*, bool) {
  clear(true);
  return 0;
}

int MeshObject::saveKvx(const char*) { return 0; }
