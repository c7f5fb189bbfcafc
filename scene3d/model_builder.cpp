/*
 * Implements the model-building commands. MODELBEGIN empties a slot and records it in BuilderSlot.
 * MODELVERTEX and MODELBREAK append entries to the expanded list of the first group of that slot's
 * first part. MODELEND packs the list, optionally adds normals, builds triangles and bounds, and
 * clears BuilderSlot. Every append looks the list up again through BuilderVertices, so calls made
 * while no build is active are dropped. A break is a vertex whose colour is set to a break code
 * and whose other fields are left as constructed.
 */
#include "scene3d/command_arguments.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"

int32_t BuilderSlot = -1;

namespace {

// The vertex list the builder appends to, or null while no model is being
// built or its part has no first group any more.
GrowArray<MeshVertex>* BuilderVertices() {
  ObjectSlot* slot = Scene3DInstance->findSlot(BuilderSlot);
  if (slot == nullptr || slot->meshes.count < 1) return nullptr;
  MeshObjectX& part = slot->meshes.data[0];
  if (part.groups.count < 1) return nullptr;
  return &part.groups.data[0].expanded;
}

// Kind 0 gives BreakSeparate and 2 gives BreakFan; every other kind, negative ones included, gives
// BreakStrip. MODELBEGIN and MODELBREAK both pass 1.
uint32_t BreakCode(int32_t kind) {
  if (kind == 0) return BreakSeparate;
  if (kind == 2) return BreakFan;
  return BreakStrip;
}

}  // namespace

void Rainbows3D::beginObject(int32_t slotNumber, int32_t breakKind) {
  ObjectSlot* slot = findSlot(slotNumber);
  if (slot == nullptr) return;
  // Existing parts are released and cleared in place. Only the array's count is reset, not the
  // array itself.
  for (int m = 0; m < slot->meshes.count; ++m) {
    slot->meshes.data[m].releaseRenderMeshes();
    slot->meshes.data[m].clear(false);
  }
  slot->meshes.count = 0;
  slot->loaded = 0;
  slot->sceneFlag = 0;
  slot->textures.count = 0;
  ResizeMeshArray(slot->meshes, 1);
  // This must be set before the opening break at the end. breakStrip finds the list through
  // BuilderSlot, so setting it later would drop that first break.
  BuilderSlot = slotNumber;
  slot->meshes.count = 1;
  MeshObjectX& part = slot->meshes.data[0];
  // Until the model is finished there is nothing of it to draw.
  part.renderMeshes.count = 0;
  part.groups.append(VertexGroup());
  breakStrip(breakKind);
}

void Rainbows3D::addVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  GrowArray<MeshVertex>* vertices = BuilderVertices();
  if (vertices == nullptr) return;
  MeshVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.u = u;
  vertex.v = v;
  SetVertexColour(vertex, colour);
  vertices->append(vertex);
}

void Rainbows3D::breakStrip(int32_t breakKind) {
  GrowArray<MeshVertex>* vertices = BuilderVertices();
  if (vertices == nullptr) return;
  MeshVertex vertex;
  SetVertexColour(vertex, BreakCode(breakKind));
  vertices->append(vertex);
}

void Rainbows3D::endObject() {
  ObjectSlot* slot = findSlot(BuilderSlot);
  if (slot == nullptr) return;
  BuilderSlot = -1;
  // BuilderSlot is already cleared at this point, so even an early return here ends the build.
  if (slot->meshes.count < 1) return;
  slot->loaded = 1;
  slot->sceneFlag = 0;
  MeshObjectX& part = slot->meshes.data[0];
  // Two entries or fewer, such as the opening break plus one vertex, make no triangle. The part is
  // then cleared, yet the slot stays marked loaded.
  if (part.groups.count < 1 || part.groups.data[0].expanded.count <= 2) {
    part.clear(false);
    return;
  }
  part.pack();
  // Mode 0 skips normals. A negative argument to NORMALMODE3D gives a negative remainder (-4 % 3
  // is -1), which also skips them.
  if (normalsMode == 1)
    part.expand(true, false, false);
  else if (normalsMode == 2)
    part.expand(true, true, false);
  part.buildTriangles();
  part.computeBounds();
}

void NORMALMODE3D(double mode) { Scene3DInstance->normalsMode = TruncateToInt(mode) % 3; }

void MODELBEGIN(double slot) { Scene3DInstance->beginObject(TruncateToInt(slot), 1); }

void MODELVERTEX(double x, double y, double z, double u, double v, double colour) {
  Scene3DInstance->addVertex(ArgumentToFloat(x), ArgumentToFloat(y), ArgumentToFloat(z), ArgumentToFloat(u),
                             ArgumentToFloat(v), TruncateToUnsigned(colour));
}

void MODELBREAK() { Scene3DInstance->breakStrip(1); }

void MODELEND() { Scene3DInstance->endObject(); }
