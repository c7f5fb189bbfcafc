// How a group's vertex sequence becomes triangles: the break codes switch
// between separate triangles, strips and fans. Shared by the triangle-list
// builder and the normal computation so both see the same triangles.
#pragma once

#include "scene3d/mesh_object.h"

// The colour of a packed vertex; an index past the palette (a damaged file)
// reads as white.
uint32_t PackedVertexColour(const MeshObject& object, const PackedVertex& vertex);

// Whether a colour switches the assembly mode. The reserved code is not one
// of them: the builder draws it as a white vertex.
inline bool IsAssemblyBreak(uint32_t colour) { return colour >= BreakFan; }

// Packed vertex k of a group as a render vertex: position (byte - offset) *
// scale, table normals, texture coordinate k with v negated, colour and its
// channels (1.0 each for a break code).
MeshVertex DecodePackedVertex(const MeshObject& object, const VertexGroup& group, int k);

// Calls visit(k0, k1, k2) with the vertex indices of every triangle the group
// forms, corners in drawn order. A strip flips every other triangle so all
// keep the first one's winding; a break discards the corners collected so
// far, and corners left at the end are dropped.
template <class Visit>
void ForEachTriangle(const MeshObject& object, const VertexGroup& group, Visit visit) {
  enum class Assembly { Separate, Strip, Fan };
  int corners[3] = {0, 0, 0};
  int cornerCount = 0;
  Assembly mode = Assembly::Separate;
  int parity = 0;
  for (int k = 0; k < group.packed.count; ++k) {
    const uint32_t colour = PackedVertexColour(object, group.packed.data[k]);
    if (IsAssemblyBreak(colour)) {
      mode = colour == BreakStrip ? Assembly::Strip : colour == BreakFan ? Assembly::Fan : Assembly::Separate;
      cornerCount = 0;
      parity = 0;
      continue;
    }
    corners[cornerCount++] = k;
    if (cornerCount < 3) continue;
    visit(corners[0], corners[1], corners[2]);
    switch (mode) {
      case Assembly::Separate:
        cornerCount = 0;
        break;
      case Assembly::Strip:
        parity = 1 - parity;
        if (parity == 1)
          corners[0] = corners[2];
        else
          corners[1] = corners[2];
        cornerCount = 2;
        break;
      case Assembly::Fan:
        corners[1] = corners[2];
        cornerCount = 2;
        break;
    }
  }
}
