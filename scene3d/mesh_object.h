// Models of the 3D scene: vertex groups (one per animation frame or part) in a
// compact packed form, the triangle lists and bounding spheres derived from
// them, and one recorded renderer mesh per group for drawing.
#pragma once

#include <cstdint>

#include "core/grow_array.h"

// Colours are 0x00BBGGRR. The four values from 0xFFFFFFFC up are break codes:
// a vertex carrying one is no vertex but says how the vertices after it form
// triangles.
constexpr uint32_t BreakSeparate = 0xFFFFFFFFu;  // three at a time
constexpr uint32_t BreakStrip = 0xFFFFFFFEu;     // a triangle strip
constexpr uint32_t BreakFan = 0xFFFFFFFDu;       // a triangle fan
constexpr uint32_t BreakReserved = 0xFFFFFFFCu;  // made by nothing; drawn as a white vertex

inline bool IsBreakCode(uint32_t colour) { return colour >= BreakReserved; }

// One vertex in the resident form: the position quantised to a byte per axis
// (see VertexGroup::offset and scale), normals as NormalTable indices and the
// colour as an index into the object's palette. A break vertex uses only
// paletteIndex.
struct PackedVertex {
  uint8_t x = 0, y = 0, z = 0;
  uint8_t normalIndex = 0;
  uint8_t tangentIndex = 0;
  uint8_t bitangentIndex = 0;
  uint8_t paletteIndex = 0;
};

// One full render vertex.
struct MeshVertex {
  float position[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  float u = 0, v = 0;
  float tangent[3] = {0, 0, 0};
  float bitangent[3] = {0, 0, 0};
  uint32_t colour = 0;  // 0x00BBGGRR or a break code
  uint8_t paletteIndex = 0;
  float r = 0, g = 0, b = 0;  // channel / 255; 1.0 each for a break code
};

// Gives the vertex the colour word and its channels: each channel / 255, or
// 1.0 each for a break code.
inline void SetVertexColour(MeshVertex& vertex, uint32_t colour) {
  vertex.colour = colour;
  if (IsBreakCode(colour)) {
    vertex.r = vertex.g = vertex.b = 1.0f;
    return;
  }
  vertex.r = static_cast<float>(colour & 0xFF) / 255.0f;
  vertex.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
  vertex.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

// One frame (or part) of a model.
struct VertexGroup {
  GrowArray<PackedVertex> packed;    // the vertex sequence, break vertices included
  GrowArray<MeshVertex> expanded;    // vertices as the model builder appends them
  GrowArray<MeshVertex> triangles;   // three entries per triangle, no break vertices
  float offset[3] = {0, 0, 0};       // position = (byte - offset) * scale per axis
  float scale[3] = {1, 1, 1};
  float radius = 0;                  // bounding sphere of `triangles`
  float centre[3] = {0, 0, 0};

  VertexGroup();
  // Copies the three arrays, offset and scale of `source` (not the bounds).
  VertexGroup& assign(const VertexGroup& source);
  // Releases the storage of the three arrays.
  void clear();
};

class MeshObject {
 public:
  GrowArray<VertexGroup> groups;
  GrowArray<MeshVertex> firstFrameTriangles;  // copy of group 0's triangle list
  GrowArray<float> uCoords;  // texture coordinates by vertex position in a group
  GrowArray<float> vCoords;
  GrowArray<uint32_t> palette;  // colours of all groups, break codes included
  int normalsDone = 0;          // 1 once per-vertex normals are present
  GrowArray<int> renderMeshes;  // per group, the index of its recorded renderer mesh
  uint32_t renderMeshesEpoch = 0;  // the renderer's mesh table they were added to

  MeshObject();

  virtual void buildTriangles();

  // Empties the model; with freeAll the storage is released too. The
  // recorded renderer meshes are kept.
  void clear(bool freeAll);
  // Gives the recorded renderer meshes back to the renderer; renderMeshes
  // becomes empty. For the model's last holder: copies name the same meshes.
  void releaseRenderMeshes();

  // Quantises every group's `expanded` vertices into `packed` (per-group
  // offset and scale, colours into the shared palette, normals to the nearest
  // table entry), takes the texture coordinates of group 0 and empties
  // `expanded`. Leaves normalsDone 0.
  void pack();
  // Gives the packed vertices normals (and on request tangents and
  // bitangents) from the triangles they form, per vertex or averaged over
  // vertices at the same quantised position, then rebuilds the triangle
  // lists through buildTriangles().
  void expand(bool computeNormals, bool smoothByPosition, bool computeTangents);

  // Reads a kvx model file, binary or text, into the emptied object: 1, or 0
  // with the object empty. With decodeVertices every group's `expanded` also
  // gets its decoded vertices. Triangle lists and bounds are left to the
  // caller.
  int loadKvx(const char* fileName, bool decodeVertices);
  // Writes the packed form as a binary kvx file: 1, or 0 when the file
  // cannot be created or written (an old file then stays as it was).
  int saveKvx(const char* fileName);
};

class MeshObjectX : public MeshObject {
 public:
  int tinted = 0;  // 1 when some palette colour is neither white nor a break code
  int ta = -1;     // texture numbers of a scene object
  int tb = -1;

  // Rebuilds every group's triangle list, firstFrameTriangles, tinted and the
  // recorded renderer meshes (the ones recorded before are released). An
  // object without groups is left unchanged.
  void buildTriangles() override;
  // Per group, the bounding sphere of its triangle list.
  void computeBounds();
};

// The growth rule of GrowArray for the element types the model readers size.
inline void ReserveMeshVertices(GrowArray<MeshVertex>& array, int n) { array.reserve(n); }
inline void ReserveInts(GrowArray<int>& array, int n) { array.reserve(n); }
inline void ReserveInts(GrowArray<float>& array, int n) { array.reserve(n); }
