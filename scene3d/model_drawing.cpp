/*
 * Implements the draw and query commands for object slots. MODELDRAW and MODELDRAWANIM bind the 3D
 * texture settings, then drawObject hands drawMesh every part of a scene slot, or only the first
 * part otherwise. drawMesh draws the renderer mesh of the requested frame under the composed model
 * matrix. MODELTRIANGLES and MODELFACE read the triangle lists built per vertex group, where a
 * group index serves as the frame number. Triangles are numbered across the parts in their order.
 */
#include "core/number_array.h"
#include "graphics/opengl_rainbows.h"
#include "scene3d/command_arguments.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "swr/front_end.h"

namespace {

void BindTextures3D() { DeviceInstance->bindSpriteTexture(Texture3DA, Texture3DB, Texture3DMode); }

// The triangle list of a part at a frame, or null when the part has no such
// frame.
const GrowArray<MeshVertex>* FrameTriangles(const MeshObjectX& part, int frame) {
  if (frame < 0 || frame >= part.groups.count) return nullptr;
  return &part.groups.data[frame].triangles;
}

int TriangleCount(const MeshObjectX& part, int frame) {
  const GrowArray<MeshVertex>* triangles = FrameTriangles(part, frame);
  // Integer division drops a partial triangle, so 7 vertices count as 2.
  return triangles != nullptr ? triangles->count / 3 : 0;
}

void FillFaceRow(NumberArray& face, int row, const MeshVertex& vertex) {
  const double values[9] = {vertex.position[0], vertex.position[1], vertex.position[2],
                            vertex.u,           vertex.v,           static_cast<double>(vertex.colour),
                            vertex.normal[0],   vertex.normal[1],   vertex.normal[2]};
  for (int column = 0; column < 9; ++column) *face.at(row, column) = values[column];
}

}  // namespace

void Rainbows3D::loadModelMatrix() {
  composeModelMatrix();
  swr::MultMatrix(transformStack[transformDepth].base);
}

void Rainbows3D::drawMesh(const MeshObjectX& part, int32_t frame, int32_t, float, bool) {
  if (part.groups.count == 0) return;
  // The renderer-mesh count is checked as well. A part whose render meshes were reset, as
  // beginObject does, draws nothing even though it has groups.
  if (frame < 0 || frame >= part.groups.count || frame >= part.renderMeshes.count) return;
  // The push and pop keep the model matrix that loadModelMatrix multiplies in from remaining on
  // the renderer's stack for the next draw.
  swr::PushMatrix();
  loadModelMatrix();
  swr::DrawMeshes(part.renderMeshes.data[frame], 1);
  swr::PopMatrix();
}

void Rainbows3D::drawObject(int32_t slotNumber, int32_t frame, int32_t secondFrame, float blend, bool flag) {
  const ObjectSlot* slot = findSlot(slotNumber);
  if (slot == nullptr) return;
  if (slot->sceneFlag) {
    for (int m = 0; m < slot->meshes.count; ++m) {
      // A scene slot without textures turns texturing off before each part, overriding the binding
      // that the command made.
      if (slot->textures.count == 0) device->bindSpriteTexture(-1, -1, 0);
      drawMesh(slot->meshes.data[m], frame, secondFrame, blend, flag);
    }
  } else if (slot->meshes.count > 0) {
    drawMesh(slot->meshes.data[0], frame, secondFrame, blend, flag);
  }
}

void MODELDRAW(double slot, double frame) {
  BindTextures3D();
  // The frame is passed as both frames, so this draws exactly like MODELDRAWANIM with equal
  // frames.
  const int32_t f = TruncateToInt(frame);
  Scene3DInstance->drawObject(TruncateToInt(slot), f, f, 0.0f, false);
}

void MODELDRAWANIM(double slot, double frameA, double frameB, double blend, double flag) {
  BindTextures3D();
  Scene3DInstance->drawObject(TruncateToInt(slot), TruncateToInt(frameA), TruncateToInt(frameB),
                              ArgumentToFloat(blend), flag != 0.0);
}

double MODELTRIANGLES(double slot) {
  const ObjectSlot* found = Scene3DInstance->findSlot(TruncateToInt(slot));
  if (found == nullptr) return 0;
  int vertices = 0;
  for (int m = 0; m < found->meshes.count; ++m) {
    const GrowArray<MeshVertex>* triangles = FrameTriangles(found->meshes.data[m], 0);
    if (triangles != nullptr) vertices += triangles->count;
  }
  // Vertices of frame 0 are summed over all parts and divided once. Parts with 6 and 3 vertices
  // give 3.
  return vertices / 3;
}

void MODELFACE(double slot, double frame, double triangle, NumberArray& face) {
  // The array is dimensioned first, so every early return still leaves the caller a 3 by 9 array.
  face.dim(3, 9);
  const ObjectSlot* found = Scene3DInstance->findSlot(TruncateToInt(slot));
  const int f = TruncateToInt(frame);
  int t = TruncateToInt(triangle);
  if (found == nullptr || t < 0) return;
  for (int m = 0; m < found->meshes.count; ++m) {
    const MeshObjectX& part = found->meshes.data[m];
    const int count = TriangleCount(part, f);
    // Triangle numbers run on from part to part. With 4 and 5 triangles at the frame, triangle 6
    // skips the first part (t becomes 2) and reads the second part's third triangle. A part
    // lacking the frame counts 0.
    if (t >= count) {
      t -= count;
      continue;
    }
    // t < count holds only when count is positive, which means FrameTriangles accepted frame f for
    // this part.
    const GrowArray<MeshVertex>& triangles = part.groups.data[f].triangles;
    for (int k = 0; k < 3; ++k) FillFaceRow(face, k, triangles.data[3 * t + k]);
    return;
  }
}
