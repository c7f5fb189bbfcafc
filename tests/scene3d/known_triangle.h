// A one-triangle model recorded and drawn through the renderer, for tests
// that look at its pixels.
#pragma once

#include <cstdint>
#include <utility>

#include "scene3d/mesh_object.h"
#include "swr/front_end.h"

// A triangle (-1,-1,z), (1,-1,z), (0,1,z) in one colour (0x00BBGGRR);
// `reversed` swaps two corners. Its corners run counter-clockwise in the
// camera's view (y up), which the renderer counts as a back face.
inline void DrawKnownTriangle(float z, uint32_t colour, bool reversed = false) {
  MeshObjectX model;
  model.palette.append(colour);
  model.groups.append(VertexGroup());
  VertexGroup& group = model.groups.data[0];
  for (int axis = 0; axis < 3; ++axis) {
    group.offset[axis] = 128;
    group.scale[axis] = 1.0f / 64;
  }
  const uint8_t zByte = static_cast<uint8_t>(128 + z * 64);
  PackedVertex corners[3];
  const uint8_t xs[3] = {64, 192, 128}, ys[3] = {64, 64, 192};
  for (int i = 0; i < 3; ++i) {
    corners[i].x = xs[i];
    corners[i].y = ys[i];
    corners[i].z = zByte;
  }
  if (reversed) std::swap(corners[1], corners[2]);
  for (const PackedVertex& corner : corners) group.packed.append(corner);
  model.buildTriangles();
  swr::DrawMeshes(model.renderMeshes.data[0], 1);
}

