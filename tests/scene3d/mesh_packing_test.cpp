/*
 * Tests for pack, which turns each group's expanded vertices into packed ones: positions are
 * quantised into bytes on a per-group grid of offset and scale, colours are found in or appended
 * to the shared palette, normals are snapped to the nearest NormalTable entry, texture coordinates
 * are collected by sequence position, the expanded list is emptied and normalsDone is reset.
 * Further tests cover expand, which computes flat or smooth normals and tangents for packed
 * models, stores them as table indices and rebuilds the triangles, once per normalsDone. Built,
 * BreakVertex and AddExpandedGroup make the expanded input, Decoded mirrors the position decoding,
 * and GridModel makes packed models on an exact grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene3d/mesh_object.h"
#include "scene3d/nearest_normal.h"
#include "scene3d/normal_table.h"

namespace {

MeshVertex Built(float x, float y, float z, uint32_t colour, float u = 0, float v = 0) {
  MeshVertex vertex;
  vertex.position[0] = x;
  vertex.position[1] = y;
  vertex.position[2] = z;
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

// The far-off position shows that break vertices are left out of the grid: x still spans only -2
// to 8.
MeshVertex BreakVertex(uint32_t code, float u = 0, float v = 0) { return Built(999, -999, 999, code, u, v); }

VertexGroup& AddExpandedGroup(MeshObject& object, const std::vector<MeshVertex>& vertices) {
  object.groups.append(VertexGroup());
  VertexGroup& group = object.groups.data[object.groups.count - 1];
  for (const MeshVertex& v : vertices) group.expanded.append(v);
  return group;
}

// Inverse of the quantisation, the same formula buildTriangles uses: offset is -min / scale, so
// byte 0 decodes to the minimum.
float Decoded(const VertexGroup& group, uint8_t byte, int axis) {
  return (static_cast<float>(byte) - group.offset[axis]) * group.scale[axis];
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

TEST(MeshPacking, QuantisesPositionsAndSharesThePalette) {
  constexpr uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000;
  MeshObjectX object;
  object.normalsDone = 1;
  object.palette.append(kBlue);  // an earlier entry is kept and reused
  const std::vector<MeshVertex> built = {
      BreakVertex(BreakStrip, 0.5f, 0.25f),
      Built(-2.0f, 3.0f, 7.0f, kRed, 0.1f, 0.2f),
      Built(1.3f, 3.0f, 7.0f, kBlue, 0.3f, 0.4f),
      Built(8.0f, 3.0f, 7.0f, kRed, 0.5f, 0.6f),
      BreakVertex(BreakFan),
      Built(0.0f, 3.0f, 7.0f, kRed),
  };
  AddExpandedGroup(object, built);
  object.pack();

  const VertexGroup& group = object.groups.data[0];
  EXPECT_EQ(group.expanded.count, 0);
  EXPECT_EQ(object.normalsDone, 0);
  // Blue stays at entry 0 and is reused; new colours are appended in the order first seen:
  // BreakStrip, red, BreakFan.
  EXPECT_EQ(object.palette.count, 4);  // blue, break strip, red, break fan
  ASSERT_EQ(group.packed.count, 6);
  const uint32_t colours[] = {BreakStrip, kRed, kBlue, kRed, BreakFan, kRed};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(object.palette.data[group.packed.data[k].paletteIndex], colours[k]) << k;

  // x spans -2..8 (break vertices aside): min at byte 0, max at 255, others
  // within one step below their position.
  EXPECT_FLOAT_EQ(group.scale[0], 10.0f / 255.0f);
  EXPECT_EQ(group.packed.data[1].x, 0);
  EXPECT_EQ(group.packed.data[3].x, 255);
  for (int k : {1, 2, 3, 5}) {
    const float x = Decoded(group, group.packed.data[k].x, 0);
    EXPECT_LE(x, built[static_cast<size_t>(k)].position[0] + 1e-4f) << k;
    EXPECT_GT(x, built[static_cast<size_t>(k)].position[0] - group.scale[0]) << k;
  }
  // A flat axis gets scale 1, offset -min and byte 0: it decodes exactly.
  EXPECT_EQ(group.scale[1], 1.0f);
  // For y = 3 the offset is -3 and byte 0 decodes to (0 + 3) * 1 = 3.
  EXPECT_EQ(group.offset[2], -7.0f);
  for (int k : {1, 2, 3, 5}) {
    EXPECT_EQ(group.packed.data[k].y, 0);
    EXPECT_EQ(Decoded(group, group.packed.data[k].y, 1), 3.0f);
    EXPECT_EQ(Decoded(group, group.packed.data[k].z, 2), 7.0f);
  }
  // Texture coordinates follow the sequence, break vertices included.
  ASSERT_EQ(object.uCoords.count, 6);
  EXPECT_EQ(object.uCoords.data[0], 0.5f);
  EXPECT_EQ(object.vCoords.data[3], 0.6f);

  // The packed strip draws as the built one did.
  object.buildTriangles();
  ASSERT_EQ(group.triangles.count, 3);
  EXPECT_EQ(group.triangles.data[1].colour, kBlue);
  // The strip's third corner is sequence position 3, so its v of 0.6 is drawn negated.
  EXPECT_FLOAT_EQ(group.triangles.data[2].v, -0.6f);
}

TEST(MeshPacking, LaterGroupsHaveTheirOwnGridButNoTextureCoordinates) {
  MeshObject object;
  AddExpandedGroup(object, {Built(0, 0, 0, 0, 1, 1), Built(1, 1, 1, 0, 2, 2)});
  AddExpandedGroup(object, {Built(10, 0, 0, 0, 7, 7), Built(20, 1, 1, 0, 8, 8), Built(30, 1, 1, 0, 9, 9)});
  // pack rebuilds uCoords from the start and takes them from the first group only: its two
  // vertices give a count of 2.
  object.uCoords.append(42.0f);  // coordinates of an earlier packing go
  object.pack();
  EXPECT_EQ(object.uCoords.count, 2);
  EXPECT_EQ(object.uCoords.data[1], 2.0f);
  EXPECT_EQ(object.palette.count, 1);
  const VertexGroup& second = object.groups.data[1];
  // The second group's own x range, 10 to 30, gives scale 20 / 255 and offset -10 / scale =
  // -127.5.
  EXPECT_FLOAT_EQ(second.offset[0], -10.0f / (20.0f / 255.0f));
  EXPECT_EQ(second.packed.data[0].x, 0);
  EXPECT_EQ(second.packed.data[2].x, 255);
}

// The test expects entry 5 for +z; a zero normal falls back to entry 0.
TEST(MeshPacking, NormalsGoToTheNearestTableEntry) {
  struct Case {
    float normal[3];
    int expected;
  };
  const Case cases[] = {
      {{0, 0, 1}, 5},
      {{0, 0, 7.5f}, 5},  // the length does not matter
      {{NormalTable[161][0], NormalTable[161][1], NormalTable[161][2]}, 161},
      {{0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    MeshObject object;
    MeshVertex vertex = Built(0, 0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) vertex.normal[axis] = c.normal[axis];
    AddExpandedGroup(object, {vertex});
    object.pack();
    EXPECT_EQ(object.groups.data[0].packed.data[0].normalIndex, c.expected) << c.normal[0] << c.normal[2];
  }
  // Any direction lands on the entry with the largest dot product.
  const float direction[3] = {0.3f, -0.8f, 0.52f};
  // Checked against the whole table: no entry has a larger dot product with the direction than the
  // chosen one, allowing 1e-6 for rounding.
  const int nearest = NearestNormalIndex(direction[0], direction[1], direction[2]);
  for (int i = 0; i < NormalTableSize; ++i)
    EXPECT_LE(Dot(NormalTable[i], direction), Dot(NormalTable[nearest], direction) + 1e-6f) << i;
}

// The palette itself grows past 256 entries, but the index is stored in one byte, so colour 257
// keeps index 257 mod 256 = 1.
TEST(MeshPacking, PaletteIndicesWrapPast256Colours) {
  MeshObject object;
  std::vector<MeshVertex> vertices;
  for (uint32_t c = 0; c < 258; ++c) vertices.push_back(Built(0, 0, 0, c));
  AddExpandedGroup(object, vertices);
  object.pack();
  EXPECT_EQ(object.palette.count, 258);
  EXPECT_EQ(object.palette.data[257], 257u);
  EXPECT_EQ(object.groups.data[0].packed.data[257].paletteIndex, 1);
}

namespace {

// A packed model on an exact grid (offset 0, scale 1): each corner is its
// byte position, one white colour, break codes at palette entries 1 to 3.
struct GridModel {
  MeshObjectX object;
  GridModel() {
    for (uint32_t c : {0x00FFFFFFu, BreakSeparate, BreakStrip, BreakFan}) object.palette.append(c);
    object.groups.append(VertexGroup());
  }
  void corner(uint8_t x, uint8_t y, uint8_t z, float u = 0, float v = 0) {
    PackedVertex p;
    p.x = x;
    p.y = y;
    p.z = z;
    object.groups.data[0].packed.append(p);
    object.uCoords.append(u);
    object.vCoords.append(v);
  }
  // A break vertex also appends a zero texture coordinate, so uCoords and vCoords stay aligned
  // with sequence positions.
  void brk(uint8_t entry) {
    PackedVertex p;
    p.paletteIndex = entry;
    object.groups.data[0].packed.append(p);
    object.uCoords.append(0);
    object.vCoords.append(0);
  }
  const PackedVertex& at(int k) const { return object.groups.data[0].packed.data[k]; }
};

// A dot product above 0.97 allows for snapping to a table entry, up to about 14 degrees away.
void ExpectDirection(int index, float x, float y, float z) {
  const float length = std::sqrt(x * x + y * y + z * z);
  const float wanted[3] = {x / length, y / length, z / length};
  EXPECT_GT(Dot(NormalTable[index], wanted), 0.97f) << index;
}

}  // namespace

// With edges (1,0,0) and (0,1,0) from its first corner, the first triangle is expected to face -z,
// opposite to their cross product; the second, with edges (0,1,0) and (0,0,1), faces -x.
TEST(MeshNormals, FlatNormalsPerTriangleAndSmoothOnesPerPosition) {
  // Two separate triangles folded along the edge (0,0,0)-(0,1,0): the first
  // faces -z, the second -x (corner order as drawn).
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "flat");
    GridModel model;
    model.corner(0, 0, 0);
    model.corner(1, 0, 0);
    model.corner(0, 1, 0);
    model.corner(0, 0, 0);
    model.corner(0, 1, 0);
    model.corner(0, 0, 1);
    model.object.expand(true, smooth, false);
    EXPECT_EQ(model.object.normalsDone, 1);
    ExpectDirection(model.at(1).normalIndex, 0, 0, -1);
    ExpectDirection(model.at(5).normalIndex, -1, 0, 0);
    for (int shared : {0, 2}) {
      if (smooth) {
        ExpectDirection(model.at(shared).normalIndex, -1, 0, -1);
        // Vertex 0 shares its position with vertex 3 and vertex 2 with vertex 4; smoothing gives
        // both the same index, pointing between -z and -x.
        EXPECT_EQ(model.at(shared).normalIndex, model.at(shared + 3 + (shared ? -1 : 0)).normalIndex);
      } else {
        ExpectDirection(model.at(shared).normalIndex, 0, 0, -1);
      }
    }
    // The triangle lists were rebuilt with the new normals.
    const MeshVertex& drawn = model.object.groups.data[0].triangles.data[5];
    EXPECT_EQ(drawn.normal[0], NormalTable[model.at(5).normalIndex][0]);
  }
}

// The strip's alternate winding turns its second triangle (2,1,3) the same way as the first, and
// the fan corners go around the quad in one direction, so every corner faces -z; positions 0 and 5
// are the break vertices.
TEST(MeshNormals, StripsAndFansKeepOneWinding) {
  GridModel model;
  model.brk(2);  // strip of a flat quad
  model.corner(0, 0, 0);
  model.corner(1, 0, 0);
  model.corner(0, 1, 0);
  model.corner(1, 1, 0);
  model.brk(3);  // fan of the same quad one unit up
  model.corner(0, 0, 1);
  model.corner(1, 0, 1);
  model.corner(1, 1, 1);
  model.corner(0, 1, 1);
  model.object.expand(true, false, false);
  for (int k : {1, 2, 3, 4, 6, 7, 8, 9}) ExpectDirection(model.at(k).normalIndex, 0, 0, -1);
}

// While normalsDone is set, expand leaves the stored indices alone, so the hand-written 0
// survives; clearing the flag recomputes the original value.
TEST(MeshNormals, ComputedOnceUntilPackedAgain) {
  GridModel model;
  model.corner(0, 0, 0);
  model.corner(1, 0, 0);
  model.corner(0, 1, 0);
  model.object.expand(true, true, false);
  const uint8_t computed = model.at(0).normalIndex;
  model.object.groups.data[0].packed.data[0].normalIndex = 0;
  model.object.expand(true, true, false);
  EXPECT_EQ(model.at(0).normalIndex, 0);
  model.object.normalsDone = 0;
  model.object.expand(true, true, false);
  EXPECT_EQ(model.at(0).normalIndex, computed);

  MeshObjectX empty;
  empty.expand(true, true, true);
  // With no groups, nothing is computed and normalsDone stays 0.
  EXPECT_EQ(empty.normalsDone, 0);
}

// With tangents only, the normal index stays 0. u grows along +x, so the tangent points +x; v is 1
// at y = 1 but drawn as -1, so the bitangent points -y.
TEST(MeshNormals, TangentsFollowTheTextureDirections) {
  GridModel model;
  model.corner(0, 0, 0, 0, 0);
  model.corner(1, 0, 0, 1, 0);
  model.corner(0, 1, 0, 0, 1);  // drawn v is -1
  model.object.expand(false, false, true);
  EXPECT_EQ(model.object.normalsDone, 1);
  EXPECT_EQ(model.at(0).normalIndex, 0);
  ExpectDirection(model.at(0).tangentIndex, 1, 0, 0);
  ExpectDirection(model.at(2).bitangentIndex, 0, -1, 0);
}
