// Packing built vertices into the resident form, and computing the packed
// vertices' normals from the triangles they form.
#include <cmath>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "scene3d/mesh_object.h"
#include "scene3d/nearest_normal.h"
#include "scene3d/triangle_assembly.h"

namespace {

// The palette entry of a colour, appended when new. Entries from 256 on keep
// their colour but the byte index wraps onto a lower entry.
uint8_t PaletteIndexOf(GrowArray<uint32_t>& palette, uint32_t colour) {
  // The search is linear over the palette. The 257th colour (index 256) wraps to byte 0 and index
  // 300 to 44, so those vertices decode with a lower entry's colour.
  int index = 0;
  while (index < palette.count && palette.data[index] != colour) ++index;
  if (index == palette.count) palette.append(colour);
  return static_cast<uint8_t>(index % 256);
}

// A coordinate in the group's byte grid: 0 up to 255, anything below 0 (or
// no number at all) 0.
uint8_t QuantisedByte(float coordinate, float scale, float offset) {
  // Truncates rather than rounds: scale 0.5, offset 10 and coordinate 3.45 give 16.9, stored as
  // 16. NaN fails both tests and gives 0.
  const float b = coordinate / scale + offset;
  if (b >= 255.0f) return 255;
  if (b > 0.0f) return static_cast<uint8_t>(b);
  return 0;
}

// Per-axis offset and scale mapping the group's vertices (break vertices
// aside) onto 0..255: position = (byte - offset) * scale.
void FitQuantisation(VertexGroup& group) {
  // With no vertex other than break vertices, low and high stay 0, which gives scale 1 and offset
  // 0.
  float low[3] = {0, 0, 0};
  float high[3] = {0, 0, 0};
  bool first = true;
  for (int i = 0; i < group.expanded.count; ++i) {
    const MeshVertex& v = group.expanded.data[i];
    if (IsBreakCode(v.colour)) continue;
    for (int axis = 0; axis < 3; ++axis) {
      const float p = v.position[axis];
      if (first || p < low[axis]) low[axis] = p;
      if (first || p > high[axis]) high[axis] = p;
    }
    first = false;
  }
  for (int axis = 0; axis < 3; ++axis) {
    // For an axis from −2 to 3, scale is 5/255 and offset 102, so −2 maps to byte 0 and 3 to about
    // 255.
    float scale = (high[axis] - low[axis]) / 255.0f;
    // On a flat axis every vertex gets byte 0, which decodes back to low.
    if (scale == 0.0f) scale = 1.0f;
    group.scale[axis] = scale;
    group.offset[axis] = -low[axis] / scale;
  }
}

struct Accumulator {
  float normal[3] = {0, 0, 0};
  float tangent[3] = {0, 0, 0};
  float bitangent[3] = {0, 0, 0};
};

void AddTo(float sum[3], const float add[3]) {
  for (int axis = 0; axis < 3; ++axis) sum[axis] += add[axis];
}

void Subtract(float out[3], const float a[3], const float b[3]) {
  for (int axis = 0; axis < 3; ++axis) out[axis] = a[axis] - b[axis];
}

// Sums face normals (not normalised, so larger triangles weigh more) and
// texture-space tangents of one group into accumulators, then stores the
// nearest table entries in its packed vertices.
class GroupNormals {
 public:
  GroupNormals(const MeshObject& object, VertexGroup& group, bool normals, bool smooth, bool tangents)
      : object_(object), group_(group), normals_(normals), smooth_(smooth), tangents_(tangents) {}

  void run() {
    // Each vertex is decoded once, because triangles share their corners.
    std::vector<MeshVertex> decoded;
    decoded.reserve(static_cast<size_t>(group_.packed.count));
    for (int k = 0; k < group_.packed.count; ++k) decoded.push_back(DecodePackedVertex(object_, group_, k));
    ForEachTriangle(object_, group_, [&](int k0, int k1, int k2) {
      addTriangle(decoded[static_cast<size_t>(k0)], decoded[static_cast<size_t>(k1)],
                  decoded[static_cast<size_t>(k2)], {k0, k1, k2});
    });
    for (int k = 0; k < group_.packed.count; ++k) {
      PackedVertex& vertex = group_.packed.data[k];
      if (IsAssemblyBreak(PackedVertexColour(object_, vertex))) continue;
      // Indexing with operator[] gives a zero sum to a vertex that lies in no triangle.
      const Accumulator& sum = sums_[key(k)];
      if (normals_) vertex.normalIndex = Nearest(sum.normal);
      if (tangents_) {
        vertex.tangentIndex = Nearest(sum.tangent);
        vertex.bitangentIndex = Nearest(sum.bitangent);
      }
    }
  }

 private:
  static uint8_t Nearest(const float v[3]) { return NearestNormalIndex(v[0], v[1], v[2]); }

  // Vertices with one key share an accumulator: the same quantised position
  // when smoothing, else each vertex its own.
  int key(int k) const {
    if (!smooth_) return k;
    const PackedVertex& p = group_.packed.data[k];
    // Each of the 16,777,216 byte positions gets its own key, from 0 up to 16777215. Because
    // smooth_ is fixed for a run, position keys and vertex keys never mix in one map.
    return p.x + 256 * p.y + 65536 * p.z;
  }

  void addTriangle(const MeshVertex& c0, const MeshVertex& c1, const MeshVertex& c2, std::initializer_list<int> ks) {
    float face[3] = {0, 0, 0};
    if (normals_) {
      float e1[3], e2[3];
      Subtract(e1, c1.position, c0.position);
      // e2 runs from c1, not c0, and face is e2 × e1. For corners (0,0,0), (1,0,0), (1,1,0) this
      // gives (0,0,−1). Its length is twice the triangle's area.
      Subtract(e2, c2.position, c1.position);
      face[0] = e1[2] * e2[1] - e1[1] * e2[2];
      face[1] = e1[0] * e2[2] - e1[2] * e2[0];
      face[2] = e1[1] * e2[0] - e1[0] * e2[1];
    }
    float tangent[3] = {0, 0, 0};
    float bitangent[3] = {0, 0, 0};
    bool hasTangent = false;
    if (tangents_) {
      float e1[3], e2[3];
      Subtract(e1, c1.position, c0.position);
      Subtract(e2, c2.position, c0.position);
      const float du1 = c1.u - c0.u, dv1 = c1.v - c0.v;
      const float du2 = c2.u - c0.u, dv2 = c2.v - c0.v;
      // den is the determinant of the texture-space edges. At 1e-5 or less in magnitude the
      // triangle adds no tangent, though it still adds its normal.
      const float den = du1 * dv2 - dv1 * du2;
      if (std::fabs(den) > 1e-5f) {
        hasTangent = true;
        for (int axis = 0; axis < 3; ++axis) {
          tangent[axis] = (e1[axis] * dv2 - e2[axis] * dv1) / den;
          bitangent[axis] = (e2[axis] * du1 - e1[axis] * du2) / den;
        }
      }
    }
    // With smoothing, corners at one quantised position add into one sum, so they end with the
    // same indices.
    for (int k : ks) {
      Accumulator& sum = sums_[key(k)];
      if (normals_) AddTo(sum.normal, face);
      if (hasTangent) {
        AddTo(sum.tangent, tangent);
        AddTo(sum.bitangent, bitangent);
      }
    }
  }

  const MeshObject& object_;
  VertexGroup& group_;
  const bool normals_;
  const bool smooth_;
  const bool tangents_;
  std::unordered_map<int, Accumulator> sums_;
};

}  // namespace

void MeshObject::pack() {
  // Texture coordinates are rebuilt from group 0 alone, one per vertex including break vertices,
  // so k indexes them in DecodePackedVertex. The palette is not cleared, so colours already in it
  // keep their entries.
  uCoords.clear();
  vCoords.clear();
  for (int g = 0; g < groups.count; ++g) {
    VertexGroup& group = groups.data[g];
    group.packed.count = 0;
    FitQuantisation(group);
    const int n = group.expanded.count;
    ReserveInts(uCoords, n);
    ReserveInts(vCoords, n);
    group.packed.reserve(n);
    for (int i = 0; i < n; ++i) {
      const MeshVertex& v = group.expanded.data[i];
      PackedVertex p;
      p.paletteIndex = PaletteIndexOf(palette, v.colour);
      // A break vertex keeps only its palette index; its position and normal bytes stay 0.
      if (!IsBreakCode(v.colour)) {
        p.normalIndex = NearestNormalIndex(v.normal[0], v.normal[1], v.normal[2]);
        p.x = QuantisedByte(v.position[0], group.scale[0], group.offset[0]);
        p.y = QuantisedByte(v.position[1], group.scale[1], group.offset[1]);
        p.z = QuantisedByte(v.position[2], group.scale[2], group.offset[2]);
      }
      if (g == 0) {
        uCoords.append(v.u);
        vCoords.append(v.v);
      }
      group.packed.append(p);
    }
    // Setting the count to 0 empties expanded but keeps its storage.
    group.expanded.count = 0;
  }
  normalsDone = 0;
}

void MeshObject::expand(bool computeNormals, bool smoothByPosition, bool computeTangents) {
  // Nothing is computed unless group 0 has at least one packed vertex.
  if (groups.count == 0 || groups.data[0].packed.count == 0) return;
  const PackedVertex& first = groups.data[0].packed.data[0];
  const bool normals = computeNormals && normalsDone == 0;
  // Tangents are computed only when group 0's first vertex has both tangent and bitangent index 0.
  const bool tangents = computeTangents && first.tangentIndex == 0 && first.bitangentIndex == 0;
  if (!normals && !tangents) return;
  // Set even when only tangents are computed, so a later call computes no normals.
  normalsDone = 1;
  for (int g = 0; g < groups.count; ++g)
    GroupNormals(*this, groups.data[g], normals, smoothByPosition, tangents).run();
  // This call is virtual, so which override runs decides whether triangle lists and renderer
  // meshes are rebuilt.
  buildTriangles();
}
