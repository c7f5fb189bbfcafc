/*
 * Turns packed vertices into full render vertices, and from them builds per-group triangle lists,
 * bounding spheres and recorded renderer meshes. DecodePackedVertex is the one conversion:
 * triangle building, loadKvx's decoding and the normal computation all use it.
 * MeshObjectX::buildTriangles decodes every triangle of every group, copies group 0's list, sets
 * tinted, then replaces the renderer meshes. computeBounds reads the triangle lists, so it gives
 * useful spheres only after buildTriangles. clear leaves renderMeshes alone; only
 * releaseRenderMeshes returns them.
 */
#include "scene3d/mesh_object.h"

#include <vector>

#include "scene3d/normal_table.h"
#include "scene3d/triangle_assembly.h"
#include "scene3d/vector3.h"
#include "swr/front_end.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;

// A damaged file can carry indices past the normal table; such a vector is 0.
const float* NormalEntry(uint8_t index) {
  static const float kZero[3] = {0, 0, 0};
  // Indices at or past NormalTableSize get the shared zero vector.
  return index < NormalTableSize ? NormalTable[index] : kZero;
}

void CopyVector(float out[3], const float in[3]) {
  out[0] = in[0];
  out[1] = in[1];
  out[2] = in[2];
}

// The texture coordinate of vertex position k; positions past the stored
// coordinates (a group longer than group 0) get 0.
float CoordinateAt(const GrowArray<float>& coords, int k) { return k < coords.count ? coords.data[k] : 0.0f; }

void BuildGroupTriangles(const MeshObject& object, VertexGroup& group) {
  // Setting the count to 0 keeps the storage; each triangle then appends its three decoded
  // corners.
  group.triangles.count = 0;
  ForEachTriangle(object, group, [&](int k0, int k1, int k2) {
    for (int k : {k0, k1, k2}) group.triangles.append(DecodePackedVertex(object, group, k));
  });
}

bool PaletteIsTinted(const GrowArray<uint32_t>& palette) {
  for (int i = 0; i < palette.count; ++i) {
    const uint32_t colour = palette.data[i];
    // White and break codes do not count, so an empty palette or an all-white one is not tinted.
    if (colour != kWhite && !IsBreakCode(colour)) return true;
  }
  return false;
}

bool HasColours(const GrowArray<MeshVertex>& vertices) {
  for (int i = 0; i < vertices.count; ++i) {
    const MeshVertex& v = vertices.data[i];
    // Exact comparison: a vertex counts as white only when all three channels are exactly 1.0.
    if (v.r != 1.0f || v.g != 1.0f || v.b != 1.0f) return true;
  }
  return false;
}

// Records one group's triangle list as the renderer mesh `mesh`: position,
// normal and texture coordinates per vertex, and the colour only when some
// vertex is not white.
void RecordGroupMesh(const VertexGroup& group, int mesh, std::vector<float>& scratch) {
  const bool colours = HasColours(group.triangles);
  scratch.clear();
  for (int i = 0; i < group.triangles.count; ++i) {
    const MeshVertex& v = group.triangles.data[i];
    // Eight floats per vertex, twelve when colours are included, with alpha always 1.
    scratch.insert(scratch.end(), {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1],
                                   v.normal[2], v.u, v.v});
    if (colours) scratch.insert(scratch.end(), {v.r, v.g, v.b, 1.0f});
  }
  swr::BeginMesh(mesh);
  swr::DrawArrays(swr::ModeTriangles, group.triangles.count, scratch.data(), 1, 1, 1, colours ? 1 : 0);
  swr::EndMesh();
}

}  // namespace

uint32_t PackedVertexColour(const MeshObject& object, const PackedVertex& vertex) {
  // A palette index past the palette gives white.
  return vertex.paletteIndex < object.palette.count ? object.palette.data[vertex.paletteIndex] : kWhite;
}

MeshVertex DecodePackedVertex(const MeshObject& object, const VertexGroup& group, int k) {
  const PackedVertex& packed = group.packed.data[k];
  const uint32_t colour = PackedVertexColour(object, packed);
  MeshVertex out;
  const uint8_t bytes[3] = {packed.x, packed.y, packed.z};
  for (int axis = 0; axis < 3; ++axis)
    out.position[axis] = (static_cast<float>(bytes[axis]) - group.offset[axis]) * group.scale[axis];
  CopyVector(out.normal, NormalEntry(packed.normalIndex));
  CopyVector(out.tangent, NormalEntry(packed.tangentIndex));
  CopyVector(out.bitangent, NormalEntry(packed.bitangentIndex));
  out.u = CoordinateAt(object.uCoords, k);
  out.v = -CoordinateAt(object.vCoords, k);
  SetVertexColour(out, colour);
  out.paletteIndex = packed.paletteIndex;
  return out;
}

VertexGroup::VertexGroup() = default;

// Storage of this group is reused through the arrays' assign; radius and centre keep their old
// values.
VertexGroup& VertexGroup::assign(const VertexGroup& source) {
  packed.assign(source.packed);
  expanded.assign(source.expanded);
  triangles.assign(source.triangles);
  CopyVector(offset, source.offset);
  CopyVector(scale, source.scale);
  return *this;
}

void VertexGroup::clear() {
  triangles.clear();
  expanded.clear();
  packed.clear();
}

MeshObject::MeshObject() = default;

// The base type records nothing, so expand rebuilds triangle lists only on a MeshObjectX.
void MeshObject::buildTriangles() {}

void MeshObject::releaseRenderMeshes() {
  // Each mesh is released with the epoch recorded when the set was added.
  for (int g = 0; g < renderMeshes.count; ++g) swr::ReleaseMeshes(renderMeshes.data[g], 1, renderMeshesEpoch);
  renderMeshes.count = 0;
}

// Counts are zeroed first so that, without freeAll, every array keeps its storage for reuse. With
// freeAll each group's arrays are released before the group array itself.
void MeshObject::clear(bool freeAll) {
  uCoords.count = 0;
  vCoords.count = 0;
  palette.count = 0;
  firstFrameTriangles.count = 0;
  for (int g = 0; g < groups.count; ++g) {
    VertexGroup& group = groups.data[g];
    group.packed.count = 0;
    group.expanded.count = 0;
    group.triangles.count = 0;
  }
  if (freeAll) {
    uCoords.clear();
    vCoords.clear();
    palette.clear();
    firstFrameTriangles.clear();
    for (int g = 0; g < groups.count; ++g) groups.data[g].clear();
    groups.clear();
  }
  normalsDone = 0;
  groups.count = 0;
}

void MeshObjectX::buildTriangles() {
  // An object without groups keeps its old triangle lists and renderer meshes.
  if (groups.count == 0) return;
  for (int g = 0; g < groups.count; ++g) BuildGroupTriangles(*this, groups.data[g]);
  firstFrameTriangles.assign(groups.data[0].triangles);
  tinted = PaletteIsTinted(palette) ? 1 : 0;

  // The old meshes are released before the new ones are added. The new ones occupy the consecutive
  // indices first to first + groups.count − 1.
  releaseRenderMeshes();
  renderMeshes.reserve(groups.count);
  renderMeshes.count = groups.count;
  const int first = swr::AddMeshes(groups.count);
  renderMeshesEpoch = swr::MeshTableEpoch();
  // One scratch buffer is shared by all groups, so its storage is reused.
  std::vector<float> scratch;
  for (int g = 0; g < groups.count; ++g) {
    renderMeshes.data[g] = first + g;
    RecordGroupMesh(groups.data[g], first + g, scratch);
  }
}

void MeshObjectX::computeBounds() {
  for (int g = 0; g < groups.count; ++g) {
    VertexGroup& group = groups.data[g];
    const GrowArray<MeshVertex>& list = group.triangles;
    float sum[3] = {0, 0, 0};
    // The centre is the average of the list entries, so a vertex shared by several triangles
    // weighs once per use.
    for (int i = 0; i < list.count; ++i)
      for (int axis = 0; axis < 3; ++axis) sum[axis] += list.data[i].position[axis];
    // An empty list has no triangle to hit or draw; its centre is the origin.
    const float inverse = list.count > 0 ? 1.0f / static_cast<float>(list.count) : 0.0f;
    for (int axis = 0; axis < 3; ++axis) group.centre[axis] = sum[axis] * inverse;

    float radius = 0;
    for (int i = 0; i < list.count; ++i) {
      // The radius is the largest distance of any entry from that centre, which covers every
      // vertex though the sphere need not be the smallest.
      const float distance = LengthOrZero(LoadVector(list.data[i].position) - LoadVector(group.centre));
      if (distance > radius) radius = distance;
    }
    group.radius = radius;
  }
}
