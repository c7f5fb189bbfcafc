#include "scene3d/mesh_object.h"

void MeshObject::pack() { normalsDone = 0; }

void MeshObject::expand(bool, bool, bool) {}
