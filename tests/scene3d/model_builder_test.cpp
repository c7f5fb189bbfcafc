// Building models vertex by vertex and reading their triangles back.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/dyn_string.h"
#include "core/number_array.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "tests/scene3d/fresh_scene.h"

namespace {

// Tests read the scene_ that FreshScene provides straight through these helpers, so each command's
// effect can be checked field by field.
class ModelBuilder : public FreshScene {
 protected:
  // Returns a reference into the scene's slot table, so a test can preset fields before a command
  // and see what the command changed.
  ObjectSlot& slot(int n) { return scene_->objectSlots.data[n]; }
  // The vertices the builder has appended to the slot so far.
  const GrowArray<MeshVertex>& built(int n) { return slot(n).meshes.data[0].groups.data[0].expanded; }
};

// A break entry holds its code in colour. The zero position and u and the white r, g and b tell it
// apart from a vertex that was given colour 0.
void ExpectBreakVertex(const MeshVertex& v, uint32_t code) {
  EXPECT_EQ(v.colour, code);
  EXPECT_EQ(v.position[0], 0.0f);
  EXPECT_EQ(v.u, 0.0f);
  EXPECT_EQ(v.r, 1.0f);
  EXPECT_EQ(v.g, 1.0f);
  EXPECT_EQ(v.b, 1.0f);
}

// A triangle list vertex numbered `index`, for the queries.
MeshVertex NumberedVertex(int part, int index) {
  MeshVertex v;
  // x carries the list index and y the part, so a face read back shows where it came from. The
  // other fields are fixed so every column can be compared exactly.
  v.position[0] = static_cast<float>(index);
  v.position[1] = static_cast<float>(part);
  v.position[2] = 0.5f;
  v.u = 0.25f;
  v.v = -0.75f;
  v.colour = 0x00ABCDEF;
  v.normal[2] = 1.0f;
  return v;
}

// A part whose groups hold the given numbers of triangle list vertices.
MeshObjectX PartWithTriangles(int part, std::initializer_list<int> vertexCounts) {
  // Each count becomes one group, and the queries take group i as frame i. {30, 6} gives frame 0
  // ten triangles and frame 1 two.
  MeshObjectX object;
  for (int count : vertexCounts) {
    VertexGroup group;
    for (int i = 0; i < count; ++i) group.triangles.append(NumberedVertex(part, i));
    object.groups.append(group);
  }
  return object;
}

}  // namespace

// MODELBEGIN points BuilderSlot at the slot and puts a strip break first. One vertex, one
// MODELBREAK and one break-coloured vertex then make 4 entries.
TEST_F(ModelBuilder, VerticesAndBreaksAreAppendedAfterALeadingStripBreak) {
  MODELBEGIN(1);
  EXPECT_EQ(BuilderSlot, 1);
  MODELVERTEX(1, 2, 3, 0.5, 0.25, 255);
  MODELBREAK();
  MODELVERTEX(4, 5, 6, 0.75, 1, 4294967293.0);  // a fan break that keeps its position
  const GrowArray<MeshVertex>& list = built(1);
  ASSERT_EQ(list.count, 4);
  ExpectBreakVertex(list.data[0], BreakStrip);
  const MeshVertex& v = list.data[1];
  EXPECT_EQ(v.position[0], 1.0f);
  EXPECT_EQ(v.position[1], 2.0f);
  EXPECT_EQ(v.position[2], 3.0f);
  EXPECT_EQ(v.u, 0.5f);
  EXPECT_EQ(v.v, 0.25f);
  // A vertex from MODELVERTEX starts with a zero normal and palette index 0.
  EXPECT_EQ(v.normal[0], 0.0f);
  EXPECT_EQ(v.paletteIndex, 0);
  ExpectBreakVertex(list.data[2], BreakStrip);
  // A break colour passed to MODELVERTEX keeps that vertex's position and v, unlike MODELBREAK's
  // entry, but its r, g and b are still white.
  EXPECT_EQ(list.data[3].colour, BreakFan);
  EXPECT_EQ(list.data[3].position[2], 6.0f);
  EXPECT_EQ(list.data[3].v, 1.0f);
  EXPECT_EQ(list.data[3].r, 1.0f);

  // The break kinds of the scene operation.
  const std::pair<int, uint32_t> kinds[] = {{0, BreakSeparate}, {1, BreakStrip}, {2, BreakFan}, {7, BreakStrip}};
  for (const auto& kind : kinds) {
    // beginObject restarts slot 2 on each pass, so entry 0 is always the fresh leading break. Kind
    // 7, outside 0 to 2, gives a strip break as kind 1 does.
    scene_->beginObject(2, kind.first);
    ExpectBreakVertex(built(2).data[0], kind.second);
  }
}

TEST_F(ModelBuilder, VertexColoursAreConverted) {
  struct Case {
    double colour;
    uint32_t stored;
    float r, g, b;
  };
  // Colours read as 0xBBGGRR: 0x804020 gives red 0x20/255, green 0x40/255 and blue 0x80/255. -1
  // stores 0 and black, and each large value listed, up to 1e12, stores a break code with white
  // channels.
  const Case cases[] = {
      {255, 0xFF, 1, 0, 0},
      {65280, 0xFF00, 0, 1, 0},
      {16711680, 0xFF0000, 0, 0, 1},
      {0x804020, 0x804020, 32 / 255.0f, 64 / 255.0f, 128 / 255.0f},
      {-1, 0, 0, 0, 0},
      {4294967295.0, BreakSeparate, 1, 1, 1},
      {4294967294.0, BreakStrip, 1, 1, 1},
      {4294967292.0, BreakReserved, 1, 1, 1},
      {1e12, BreakSeparate, 1, 1, 1},
  };
  MODELBEGIN(3);
  for (const Case& c : cases) MODELVERTEX(0, 0, 0, 0, 0, c.colour);
  const GrowArray<MeshVertex>& list = built(3);
  // There is one entry per case plus the leading strip break, so case i is entry i + 1.
  ASSERT_EQ(list.count, 1 + static_cast<int>(sizeof cases / sizeof cases[0]));
  for (int i = 0; i < list.count - 1; ++i) {
    const Case& c = cases[i];
    const MeshVertex& v = list.data[i + 1];
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(v.colour, c.stored);
    EXPECT_EQ(v.r, c.r);
    EXPECT_EQ(v.g, c.g);
    EXPECT_EQ(v.b, c.b);
  }
}

TEST_F(ModelBuilder, NormalModeKeepsTheRemainderByThree) {
  // The mode is cut to an integer, and C++'s % keeps the sign of the dividend: 2.9 gives 2, 4
  // gives 1, -4 gives -1 and -5 gives -2.
  const std::pair<double, int> cases[] = {{0, 0}, {1, 1}, {2.9, 2}, {3, 0}, {4, 1}, {5, 2}, {-1, -1}, {-4, -1},
                                          {-5, -2}};
  for (const auto& c : cases) {
    NORMALMODE3D(c.first);
    EXPECT_EQ(scene_->normalsMode, c.second) << c.first;
  }
}

TEST_F(ModelBuilder, BeginningEmptiesTheSlotAndRestartsTheBuilder) {
  // Slot 4 gets set flags, a texture and two parts, so everything MODELBEGIN resets shows up in
  // the checks.
  ObjectSlot& scene = slot(4);
  scene.sceneFlag = 1;
  scene.loaded = 1;
  scene.textures.append(7);
  scene.meshes.append(PartWithTriangles(0, {3}));
  scene.meshes.append(PartWithTriangles(1, {3}));
  MODELBEGIN(4);
  EXPECT_EQ(scene.meshes.count, 1);
  EXPECT_EQ(scene.loaded, 0);
  EXPECT_EQ(scene.sceneFlag, 0);
  EXPECT_EQ(scene.textures.count, 0);
  ASSERT_EQ(scene.meshes.data[0].groups.count, 1);
  EXPECT_EQ(scene.meshes.data[0].groups.data[0].triangles.count, 0);
  EXPECT_EQ(scene.meshes.data[0].renderMeshes.count, 0);
  MODELVERTEX(1, 1, 1, 0, 0, 0);

  // A second MODELBEGIN moves the builder; the first slot stays half built.
  MODELBEGIN(5);
  MODELVERTEX(2, 2, 2, 0, 0, 0);
  // Slot 4 keeps its break and first vertex, and slot 5 got its own leading break before the new
  // vertex.
  EXPECT_EQ(built(4).count, 2);
  EXPECT_EQ(built(5).count, 2);
  EXPECT_EQ(scene.loaded, 0);

  // A model of two entries (the leading break and one vertex) ends empty.
  MODELEND();
  // MODELEND sets BuilderSlot back to -1 and marks slot 5 loaded, even though no triangle came of
  // it.
  EXPECT_EQ(BuilderSlot, -1);
  EXPECT_EQ(slot(5).loaded, 1);
  EXPECT_EQ(slot(5).meshes.count, 1);
  EXPECT_EQ(slot(5).meshes.data[0].groups.count, 0);
  EXPECT_EQ(MODELTRIANGLES(5), 0);

  // With no model being built the builder commands do nothing.
  MODELVERTEX(3, 3, 3, 0, 0, 0);
  MODELBREAK();
  MODELEND();
  EXPECT_EQ(built(4).count, 2);
  EXPECT_EQ(slot(5).meshes.data[0].groups.count, 0);
  // Slot 0 still has no part, so the vertex sent after MODELEND reached no slot.
  EXPECT_EQ(slot(0).meshes.count, 0);
}

TEST_F(ModelBuilder, SlotsOutsideTheTableAreIgnored) {
  MODELBEGIN(2);
  // Numbers below 0 and from 4096 up leave the builder on slot 2, and each query returns its empty
  // result.
  for (double outside : {-1.0, 4096.0, 1e10, -1e10}) {
    SCOPED_TRACE(outside);
    MODELBEGIN(outside);
    EXPECT_EQ(BuilderSlot, 2);
    EXPECT_EQ(MODELTRIANGLES(outside), 0);
    NumberArray face;
    MODELFACE(outside, 0, 0, face);
    // Even for such a slot, MODELFACE shapes the array 3 by 9: three corners of nine values.
    EXPECT_EQ(face.dim0, 3);
    EXPECT_EQ(face.dim1, 9);
    // MODELSAVE reports 1 but writes no file, and loadObject reports 0.
    EXPECT_EQ(MODELSAVE(DynString("never_written.kvx"), outside), 1);
    EXPECT_EQ(scene_->loadObject("never_written.kvx", static_cast<int32_t>(outside)), 0);
  }
  EXPECT_EQ(fopen("never_written.kvx", "rb"), nullptr);
  MODELVERTEX(1, 1, 1, 0, 0, 0);
  // The builder, still on slot 2, takes this vertex: the leading break plus one.
  EXPECT_EQ(built(2).count, 2);
}

TEST_F(ModelBuilder, TrianglesAreCountedAndReadAcrossParts) {
  ObjectSlot& scene = slot(9);
  scene.sceneFlag = 1;
  scene.meshes.append(PartWithTriangles(0, {30, 6}));
  scene.meshes.append(MeshObjectX());  // no groups: skipped
  scene.meshes.append(PartWithTriangles(2, {12}));
  // Only frame 0 is counted, one group per part: 30 / 3 + 12 / 3 = 14. The group-less part adds
  // nothing, and frame 1's 6 vertices are left out.
  EXPECT_EQ(MODELTRIANGLES(9), 14);
  EXPECT_EQ(MODELTRIANGLES(8), 0);

  struct Case {
    double frame, triangle;
    int part;   // -1: nothing filled
    int first;  // the triangle list index of corner 0
  };
  // Frame 0's triangles run on across parts: 0 to 9 are part 0's and 10 to 13 are part 2's, so
  // triangle 13 starts at list index (13 - 10) x 3 = 9. 9.9 is cut to 9, and frame 1 holds only
  // part 0's two triangles.
  const Case cases[] = {
      {0, 0, 0, 0},   {0, 9, 0, 27},  {0, 9.9, 0, 27}, {0, 10, 2, 0}, {0, 13, 2, 9},
      {0, 14, -1, 0}, {0, -1, -1, 0}, {1, 1, 0, 3},    {1, 2, -1, 0}, {-1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " triangle " << c.triangle);
    NumberArray face;
    // The array is shaped differently first, so the checks show that MODELFACE reshapes it to 3 by
    // 9.
    face.dim(2);
    MODELFACE(9, c.frame, c.triangle, face);
    ASSERT_EQ(face.dim0, 3);
    ASSERT_EQ(face.dim1, 9);
    for (int k = 0; k < 3; ++k) {
      if (c.part < 0) {
        for (int column = 0; column < 9; ++column) EXPECT_EQ(*face.at(k, column), 0.0);
        continue;
      }
      // The columns are x, y, z, u, v, colour and the normal. 11259375 is NumberedVertex's colour
      // 0x00ABCDEF.
      const double expected[9] = {static_cast<double>(c.first + k), static_cast<double>(c.part), 0.5, 0.25, -0.75,
                                  11259375.0, 0, 0, 1};
      for (int column = 0; column < 9; ++column) EXPECT_EQ(*face.at(k, column), expected[column]) << column;
    }
  }
}

TEST_F(ModelBuilder, EndingPacksTheModelAndMakesNormalsByTheMode) {
  // The mode as NORMALMODE3D leaves it: -1 and 0 make no normals.
  const std::pair<double, int> modes[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 1}, {4, 1}, {5, 1}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.first);
    NORMALMODE3D(mode.first);
    // Slot 1 is begun anew on each pass, so each mode packs its own three vertices.
    MODELBEGIN(1);
    MODELVERTEX(0, 0, 0, 0, 0, 0);
    MODELVERTEX(1, 0, 0, 0, 0, 0);
    MODELVERTEX(0, 1, 0, 0, 0, 0);
    EXPECT_EQ(built(1).count, 4);
    MODELEND();
    const MeshObjectX& part = slot(1).meshes.data[0];
    EXPECT_EQ(part.normalsDone, mode.second);
    // After MODELEND, expanded is empty and packed holds the leading break and the three vertices.
    EXPECT_EQ(part.groups.data[0].expanded.count, 0);
    EXPECT_EQ(part.groups.data[0].packed.count, 4);
    EXPECT_EQ(MODELTRIANGLES(1), 1);
    NumberArray face;
    MODELFACE(1, 0, 0, face);
    // Computed normals face away from a counter-clockwise triangle; without
    // them every vertex keeps the table's first entry.
    EXPECT_NEAR(*face.at(0, 8), mode.second ? -1.0 : 0.850651, 1e-6) << "normal z";
  }

  // Two vertices and the leading break are packed, but form no triangle.
  MODELBEGIN(2);
  MODELVERTEX(0, 0, 0, 0, 0, 0);
  MODELVERTEX(1, 0, 0, 0, 0, 0);
  MODELEND();
  EXPECT_EQ(slot(2).loaded, 1);
  ASSERT_EQ(slot(2).meshes.data[0].groups.count, 1);
  EXPECT_EQ(slot(2).meshes.data[0].groups.data[0].packed.count, 3);
  // A strip needs three vertices, so two give no triangle.
  EXPECT_EQ(MODELTRIANGLES(2), 0);
}
