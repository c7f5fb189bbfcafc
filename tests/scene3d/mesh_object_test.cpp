/*
 * Tests for buildTriangles, which turns each group's packed vertices into triangle lists. Break
 * vertices, told apart by their palette colour, switch between separate triangles, strips and
 * fans; every other corner decodes its position from the group's offset and scale, its normal,
 * tangent and bitangent from NormalTable, its texture coordinates by sequence position and its
 * colour from the palette. Further tests cover the swr meshes recorded in the global table,
 * per-group bounds from computeBounds, clear, and VertexGroup::assign. In the fixtures a vertex's
 * x byte is its name, so TriangleIds reads the built triangles back as lists of vertex numbers.
 */
#include "scene3d/mesh_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "scene3d/normal_table.h"
#include "swr/render_state.h"

namespace {

// Palette of the fixtures: entry 0 white, 1 to 3 the three break codes,
// 4 black, 5 the reserved code.
constexpr uint8_t kWhiteEntry = 0;
constexpr uint8_t kBlackEntry = 4;
// Break items are negated palette indices: AddGroup turns -1, -2 and -3 into entries 1, 2 and 3,
// where SetPalette puts BreakSeparate, BreakStrip and BreakFan.
constexpr int kSeparate = -1;
constexpr int kStrip = -2;
constexpr int kFan = -3;

// The append order fixes the indices the constants above rely on, so reordering this list changes
// what every fixture means.
void SetPalette(MeshObject& object) {
  for (uint32_t colour : {0x00FFFFFFu, BreakSeparate, BreakStrip, BreakFan, 0x00000000u, BreakReserved})
    object.palette.append(colour);
}

// A group from a list of items: a number from 0 up is a vertex whose x byte
// is that number (offset 0, scale 1, so position x names the vertex); kSeparate,
// kStrip and kFan are break vertices.
VertexGroup& AddGroup(MeshObject& object, std::initializer_list<int> items, uint8_t colourEntry = kWhiteEntry) {
  object.groups.append(VertexGroup());
  VertexGroup& group = object.groups.data[object.groups.count - 1];
  for (int item : items) {
    PackedVertex p;
    // A break vertex keeps its default position bytes; only its palette index marks it.
    if (item < 0) {
      p.paletteIndex = static_cast<uint8_t>(-item);
    } else {
      p.x = static_cast<uint8_t>(item);
      p.paletteIndex = colourEntry;
    }
    group.packed.append(p);
  }
  return group;
}

// Reads whole triangles only: the i + 2 < count bound drops a trailing partial set. Casting
// position x back to an int works only because AddGroup leaves offset 0 and scale 1.
std::vector<std::vector<int>> TriangleIds(const VertexGroup& group) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i + 2 < group.triangles.count; i += 3) {
    std::vector<int> triangle;
    for (int c = 0; c < 3; ++c) triangle.push_back(static_cast<int>(group.triangles.data[i + c].position[0]));
    out.push_back(triangle);
  }
  return out;
}

using Triangles = std::vector<std::vector<int>>;

}  // namespace

TEST(MeshTriangles, BreakCodesFormSeparateStripAndFanTriangles) {
  struct Case {
    const char* name;
    std::initializer_list<int> items;
    Triangles expected;
  };
  // Strips alternate winding: for items 0 to 4 the second triangle swaps its first two corners,
  // (1,2,3) becoming (2,1,3), and the third, (2,3,4), is kept as listed.
  const Case cases[] = {
      {"no break: separate, the 7th vertex dropped", {0, 1, 2, 3, 4, 5, 6}, {{0, 1, 2}, {3, 4, 5}}},
      {"strip of 5 keeps the first winding", {kStrip, 0, 1, 2, 3, 4}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {"fan of 5", {kFan, 0, 1, 2, 3, 4}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
      {"break after 2 corners drops them", {0, 1, kStrip, 2, 3, 4}, {{2, 3, 4}}},
      {"separate break ends a strip", {kStrip, 0, 1, 2, 3, kSeparate, 4, 5, 6, 7}, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}}},
      {"a new strip starts with even parity",
       {kStrip, 0, 1, 2, kStrip, 3, 4, 5, 6},
       {{0, 1, 2}, {3, 4, 5}, {5, 4, 6}}},
      {"fan after strip", {kStrip, 0, 1, 2, 3, kFan, 4, 5, 6, 7}, {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}, {4, 6, 7}}},
      {"strip after fan", {kFan, 0, 1, 2, 3, kStrip, 4, 5, 6, 7}, {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {6, 5, 7}}},
      {"fewer than 3 corners at the end", {kFan, 0, 1}, {}},
      {"only breaks", {kStrip, kFan, kSeparate}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshObjectX object;
    SetPalette(object);
    AddGroup(object, c.items);
    object.buildTriangles();
    EXPECT_EQ(TriangleIds(object.groups.data[0]), c.expected);
    // With a single group, the first-frame triangle list must hold exactly as many corners as that
    // group's list.
    ASSERT_EQ(object.firstFrameTriangles.count, object.groups.data[0].triangles.count);
  }
}

// Worked decode: position is (byte - offset) * scale, so x = (20 - 10) * 0.5 = 5, y = (3 - 0) * 2
// = 6 and z = (255 - 128) * 1 = 127. v comes out negated, colour channels come from the low byte
// up as red, green and blue over 255, and any colour other than white sets tinted.
TEST(MeshTriangles, DecodesPositionNormalsTextureAndColour) {
  MeshObjectX object;
  object.palette.append(BreakStrip);
  object.palette.append(0x00FF8000u);  // blue 0xFF, green 0x80, red 0
  object.groups.append(VertexGroup());
  VertexGroup& group = object.groups.data[0];
  group.offset[0] = 10;
  group.offset[1] = 0;
  group.offset[2] = 128;
  group.scale[0] = 0.5f;
  group.scale[1] = 2;
  group.scale[2] = 1;
  PackedVertex strip;
  strip.paletteIndex = 0;
  group.packed.append(strip);
  for (int i = 0; i < 3; ++i) {
    PackedVertex p;
    p.x = 20;
    p.y = static_cast<uint8_t>(3 + i);
    p.z = 255;
    p.normalIndex = 5;
    p.tangentIndex = 0;
    p.bitangentIndex = 161;
    p.paletteIndex = 1;
    group.packed.append(p);
  }
  // Texture coordinates are indexed by position in the sequence, the break
  // vertex included.
  for (float u : {9.0f, 0.1f, 0.2f, 0.3f}) object.uCoords.append(u);
  // Entry 0, 9.0, belongs to the break vertex and is never drawn; the first drawn corner takes
  // entry 1.
  for (float v : {9.0f, 0.25f, 0.5f, 0.75f}) object.vCoords.append(v);

  object.buildTriangles();
  ASSERT_EQ(group.triangles.count, 3);
  const MeshVertex& first = group.triangles.data[0];
  EXPECT_FLOAT_EQ(first.position[0], 5.0f);
  EXPECT_FLOAT_EQ(first.position[1], 6.0f);
  EXPECT_FLOAT_EQ(first.position[2], 127.0f);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(first.normal[axis], NormalTable[5][axis]);
    EXPECT_EQ(first.tangent[axis], NormalTable[0][axis]);
    EXPECT_EQ(first.bitangent[axis], NormalTable[161][axis]);
  }
  EXPECT_FLOAT_EQ(first.u, 0.1f);
  EXPECT_FLOAT_EQ(first.v, -0.25f);
  EXPECT_FLOAT_EQ(group.triangles.data[2].v, -0.75f);
  EXPECT_EQ(first.colour, 0x00FF8000u);
  EXPECT_EQ(first.paletteIndex, 1);
  EXPECT_FLOAT_EQ(first.r, 0.0f);
  EXPECT_FLOAT_EQ(first.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(first.b, 1.0f);
  EXPECT_EQ(object.tinted, 1);
}

// An out-of-range normal index gives a zero normal, an out-of-range palette index gives white, and
// missing texture coordinates give 0, rather than reading past the tables.
TEST(MeshTriangles, DamagedIndicesStayInsideTheTables) {
  MeshObjectX object;
  object.palette.append(0x00000000u);
  object.groups.append(VertexGroup());
  for (int i = 0; i < 3; ++i) {
    PackedVertex p;
    p.normalIndex = 200;  // past the normal table
    p.paletteIndex = 7;   // past the palette: reads as white
    object.groups.data[0].packed.append(p);
  }
  object.buildTriangles();  // no texture coordinates at all: they read as 0
  ASSERT_EQ(object.groups.data[0].triangles.count, 3);
  const MeshVertex& v = object.groups.data[0].triangles.data[0];
  EXPECT_EQ(v.colour, 0x00FFFFFFu);
  EXPECT_EQ(v.normal[0], 0.0f);
  EXPECT_EQ(v.normal[2], 0.0f);
  EXPECT_EQ(v.u, 0.0f);
}

TEST(MeshTriangles, TintedOnlyForColoursOtherThanWhiteAndBreaks) {
  MeshObjectX white;
  SetPalette(white);
  // Truncating the count hides black and the reserved code, so only white and break colours remain
  // and tinted must stay 0.
  white.palette.count = 4;  // white and the three break codes only
  AddGroup(white, {kStrip, 0, 1, 2});
  white.buildTriangles();
  EXPECT_EQ(white.tinted, 0);

  MeshObjectX black;
  SetPalette(black);
  AddGroup(black, {0, 1, 2}, kBlackEntry);
  black.buildTriangles();
  EXPECT_EQ(black.tinted, 1);
  EXPECT_FLOAT_EQ(black.groups.data[0].triangles.data[0].r, 0.0f);
}

// Each group appends one swr::Mesh to GlobalState().meshes and stores its index in renderMeshes.
// The strip 0, 1, 2, 3 becomes triangles (0,1,2) and (2,1,3): six unshared vertices with indices 0
// to 5, positions in 16.16 fixed point. vCoords entry 2 is vertex 1, the second corner, so
// vertices[1].v is -0.25 * 65536 = -0x4000. hasColors is set only for the group that is not white.
TEST(MeshRenderMeshes, OneRecordedMeshPerGroupWithColoursOnlyWhenNeeded) {
  std::vector<swr::Mesh>& table = swr::GlobalState().meshes;
  MeshObjectX object;
  SetPalette(object);
  AddGroup(object, {kStrip, 0, 1, 2, 3});  // white
  AddGroup(object, {0, 1, 2}, kBlackEntry);
  for (float v : {0.0f, 0.0f, 0.25f}) object.vCoords.append(v);
  const int before = static_cast<int>(table.size());
  object.buildTriangles();

  ASSERT_EQ(object.renderMeshes.count, 2);
  EXPECT_EQ(object.renderMeshes.data[0], before);
  EXPECT_EQ(object.renderMeshes.data[1], before + 1);
  ASSERT_EQ(static_cast<int>(table.size()), before + 2);

  const swr::Mesh& white = table[before];
  EXPECT_EQ(white.indices, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(white.vertices.size(), 6u);
  const int32_t xs[] = {0, 1, 2, 2, 1, 3};  // the strip's corners in list order
  for (int i = 0; i < 6; ++i) EXPECT_EQ(white.vertices[i].x, xs[i] << 16) << i;
  EXPECT_EQ(white.vertices[1].v, -0x4000);  // v = 0.25 drawn as -0.25
  EXPECT_EQ(white.hasTexCoords, 1);
  EXPECT_EQ(white.hasNormals, 1);
  EXPECT_EQ(white.hasColors, 0);

  const swr::Mesh& black = table[before + 1];
  EXPECT_EQ(black.hasColors, 1);
  EXPECT_EQ(black.vertices[0].r, 0);
  EXPECT_EQ(black.vertices[0].g, 0);

  // A rebuild gives back the meshes it recorded before: they ended the
  // table, so the new ones take their places. An object without groups
  // records none and gives none back.
  object.buildTriangles();
  // The rebuilt meshes reuse the same indices because the ones given back were the last entries in
  // the table.
  EXPECT_EQ(object.renderMeshes.data[0], before);
  EXPECT_EQ(object.renderMeshes.data[1], before + 1);
  // An object with no groups leaves its renderMeshes entry 7 and the table size untouched.
  MeshObjectX empty;
  empty.renderMeshes.append(7);
  empty.buildTriangles();
  EXPECT_EQ(empty.renderMeshes.count, 1);
  EXPECT_EQ(empty.renderMeshes.data[0], 7);
  EXPECT_EQ(static_cast<int>(table.size()), before + 2);
}

// The centre is the mean over triangle corners, so a vertex used twice weighs twice; the radius is
// the farthest corner's distance from it. Group 0: corners (0,0), (3,0), (0,3) give centre (1,1)
// and radius from (3,0) of sqrt(4 + 1).
TEST(MeshBounds, CentreAndRadiusOverEveryTriangleCorner) {
  MeshObjectX object;
  SetPalette(object);
  AddGroup(object, {0, 3, 0});
  AddGroup(object, {});  // a group without triangles
  // A strip of 4 uses vertices 1 and 2 twice: (0,1,2), (2,1,3).
  AddGroup(object, {kStrip, 0, 6, 6, 6});
  object.groups.data[0].packed.data[2].y = 3;  // corners (0,0), (3,0), (0,3)
  object.groups.data[2].packed.data[2].y = 6;  // vertex 1 at (6,6)
  object.buildTriangles();
  object.computeBounds();

  const VertexGroup& group = object.groups.data[0];
  EXPECT_FLOAT_EQ(group.centre[0], 1.0f);
  EXPECT_FLOAT_EQ(group.centre[1], 1.0f);
  EXPECT_FLOAT_EQ(group.centre[2], 0.0f);
  EXPECT_FLOAT_EQ(group.radius, std::sqrt(5.0f));

  // A group with no triangles gets radius 0 instead of a value computed from an empty set.
  EXPECT_EQ(object.groups.data[1].radius, 0.0f);

  // Corners x: 0, 6, 6, 6, 6, 6 -> centre x 5; y: 0, 6, 0, 0, 6, 0 -> centre y 2.
  const VertexGroup& strip = object.groups.data[2];
  ASSERT_EQ(strip.triangles.count, 6);
  EXPECT_FLOAT_EQ(strip.centre[0], 5.0f);
  EXPECT_FLOAT_EQ(strip.centre[1], 2.0f);
  // The farthest strip corner is (0,0): dx -5 and dy -2 give sqrt(25 + 4).
  EXPECT_FLOAT_EQ(strip.radius, std::sqrt(25.0f + 4.0f));
}

TEST(MeshObject, ClearEmptiesTheModelAndKeepsRenderMeshes) {
  // freeAll decides whether the storage of the arrays is released (data becomes null) or only
  // their counts are reset; in both cases renderMeshes is kept, so the recorded swr meshes stay
  // known.
  for (bool freeAll : {false, true}) {
    SCOPED_TRACE(freeAll);
    MeshObjectX object;
    SetPalette(object);
    object.uCoords.append(0.5f);
    AddGroup(object, {0, 1, 2});
    object.buildTriangles();
    object.normalsDone = 1;
    const int renderMesh = object.renderMeshes.data[0];

    object.clear(freeAll);
    EXPECT_EQ(object.groups.count, 0);
    EXPECT_EQ(object.palette.count, 0);
    EXPECT_EQ(object.uCoords.count, 0);
    EXPECT_EQ(object.firstFrameTriangles.count, 0);
    EXPECT_EQ(object.normalsDone, 0);
    EXPECT_EQ(freeAll, object.palette.data == nullptr);
    EXPECT_EQ(freeAll, object.groups.data == nullptr);
    ASSERT_EQ(object.renderMeshes.count, 1);
    EXPECT_EQ(object.renderMeshes.data[0], renderMesh);
  }
}

// assign replaces the target's one existing packed vertex instead of appending, copies the
// triangles, offset and scale into storage of its own (the pointers differ), and leaves the radius
// untouched.
TEST(MeshObject, GroupAssignCopiesArraysAndQuantisationButNotBounds) {
  MeshObjectX object;
  SetPalette(object);
  VertexGroup& source = AddGroup(object, {0, 1, 2, 3});
  source.offset[1] = 4;
  source.scale[2] = 8;
  object.buildTriangles();
  object.computeBounds();

  VertexGroup copy;
  copy.packed.append(PackedVertex());
  copy.radius = -1;
  copy.assign(source);
  ASSERT_EQ(copy.packed.count, 4);
  EXPECT_EQ(copy.packed.data[3].x, 3);
  EXPECT_EQ(copy.triangles.count, 3);
  EXPECT_EQ(copy.offset[1], 4.0f);
  EXPECT_EQ(copy.scale[2], 8.0f);
  EXPECT_EQ(copy.radius, -1.0f);
  EXPECT_NE(copy.packed.data, source.packed.data);
}
