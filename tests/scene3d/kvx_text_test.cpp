#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene3d/mesh_object.h"
#include "scene3d/normal_table.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/scene3d/kvx_loading.h"
#include "tests/support/temp_dir.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

// Reads a text model through the model loader, keeping what it printed.
int LoadText(MeshObjectX& object, const std::string& path, const std::string& text, std::string* printed = nullptr) {
  WriteFile(path, text);
  return LoadKvxPrinting(object, path, printed);
}

// A quad (4 corners, red given as 300) and a triangle over five vertices,
// two texture coordinates and two frames with normals; comments, blank
// lines, a comment glued to a number and a fractional count on the way.
const char kTwoFrameModel[] =
    "\n# a model\n\n  # indented comment\nKVXA 1.1\n"
    "2  0.25 0.5   1 0.75\n"
    "2.9 # polygons\n"
    "300 0 0 4   0 0  1 1  2 1  3 0\n"
    "0 255 0 3#corners\n 0 1  3 1  4 0\n"
    "2\n"
    "5  0 0 0  0 0 1   4 0 0  0 0 1   4 4 0  0 0 1   0 4 0  0 0 1   2 2 8  0 0 1\n"
    "5  0 0 1  1 0 0   4 0 1  1 0 0   4 4 1  1 0 0   0 4 1  1 0 0   2 2 9  1 0 0\n";

}  // namespace

TEST(KvxText, PolygonsBecomeFansOfEveryFrame) {
  TempDir dir("kvx_text");
  MeshObjectX object;
  ASSERT_EQ(LoadText(object, dir / "model.kvx", kTwoFrameModel), 1);
  EXPECT_EQ(object.normalsDone, 0);
  ASSERT_EQ(object.groups.count, 2);
  // Palette: the fan break, then the polygon colours (red keeps its low byte).
  ASSERT_EQ(object.palette.count, 3);
  EXPECT_EQ(object.palette.data[0], BreakFan);
  EXPECT_EQ(object.palette.data[1], 44u);
  EXPECT_EQ(object.palette.data[2], 0x0000FF00u);
  // Texture coordinates by sequence position: break, quad corners, break,
  // triangle corners.
  ASSERT_EQ(object.uCoords.count, 9);
  EXPECT_EQ(object.uCoords.data[2], 1.0f);
  EXPECT_EQ(object.vCoords.data[2], 0.75f);
  EXPECT_EQ(object.uCoords.data[8], 0.25f);

  object.buildTriangles();
  for (int g = 0; g < 2; ++g) {
    const VertexGroup& group = object.groups.data[g];
    ASSERT_EQ(group.triangles.count, 9) << g;  // quad: 2 triangles, triangle: 1
    const float expectedX[9] = {0, 4, 4, 0, 4, 0, 0, 0, 2};
    const float expectedY[9] = {0, 0, 4, 0, 4, 4, 0, 4, 2};
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(group.triangles.data[i].position[0], expectedX[i], 0.02f) << g << " " << i;
      EXPECT_NEAR(group.triangles.data[i].position[1], expectedY[i], 0.02f) << g << " " << i;
    }
    EXPECT_NEAR(group.triangles.data[8].position[2], g == 0 ? 8.0f : 9.0f, 0.04f);
    const float* normal = group.triangles.data[0].normal;
    EXPECT_EQ(normal[g == 0 ? 2 : 0], 1.0f);
  }
  EXPECT_EQ(object.groups.data[0].triangles.data[0].colour, 44u);
  EXPECT_EQ(object.groups.data[0].triangles.data[8].colour, 0x0000FF00u);
}

TEST(KvxText, MagicAndVersion) {
  struct Case {
    const char* text;
    int result;
    int groups;
  };
  const Case cases[] = {
      // 1.0 has no normals: the tokens after each position are the next vertex.
      {"KVXA 1.0 0 1 0 0 0 3 0 0 1 0 2 0  1 3  0 0 0  1 0 0  0 1 0", 1, 1},
      {"KVXA 1.1 0 0 1 1  0 0 0 0 0 1", 1, 1},
      {"KVXA 1.2 0 0 0", 0, 0},
      {"kvxa 1.0 0 0 0", 0, 0},
      {"KVXA1.0 0 0 0", 0, 0},
      {"", 0, 0},
      {"KVXA", 1, 0},  // a file that ends early is no error
  };
  TempDir dir("kvx_text");
  const int openFiles = fixtures::OpenDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MeshObjectX object;
    std::string printed;
    EXPECT_EQ(LoadText(object, dir / "model.kvx", c.text, &printed), c.result);
    EXPECT_EQ(object.groups.count, c.groups);
    if (c.result == 0) {
      EXPECT_EQ(printed, "# read error\n" + dir / "model.kvx" + "\n");
      EXPECT_EQ(object.palette.count, 0);
    }
  }
  EXPECT_EQ(fixtures::OpenDescriptorCount(), openFiles);
  // Version 1.0: three vertices on the axes, one triangle from them.
  MeshObjectX flat;
  ASSERT_EQ(LoadText(flat, dir / "flat.kvx", cases[0].text), 1);
  flat.buildTriangles();
  ASSERT_EQ(flat.groups.data[0].triangles.count, 3);
  EXPECT_NEAR(flat.groups.data[0].triangles.data[1].position[0], 1.0f, 0.01f);
  EXPECT_NEAR(flat.groups.data[0].triangles.data[2].position[1], 1.0f, 0.01f);
}

TEST(KvxText, DamagedModelsReadWithoutStrayData) {
  TempDir dir("kvx_text");
  struct Case {
    std::string text;
    int result;
    const char* message;
    int corners;  // triangle corners of group 0 after building
  };
  const std::string longComment = "# " + std::string(2000, '7') + "\n";
  // One polygon of 2000 corners in 2100 frames: 4.2 million vertices from 12 kB.
  std::string manyCorners = "KVXA 1.0 0 1 0 0 0 2000";
  for (int i = 0; i < 2000; ++i) manyCorners += " 0 0";
  manyCorners += " 2100";
  for (int i = 0; i < 2100; ++i) manyCorners += " 0";
  // The same polygon in 1999 frames that list no vertex: 4 million vertices,
  // within the cap, but far more than 12 kB can describe.
  std::string emptyFrames = manyCorners.substr(0, manyCorners.rfind(" 2100")) + " 1999";
  for (int i = 0; i < 1999; ++i) emptyFrames += " 0";
  // 50 triangles over 25 vertices in 200 frames, written as tightly as text
  // allows, are still read.
  std::string tight = "KVXA 1.0 0 50";
  for (int t = 0; t < 50; ++t)
    tight += " 0 0 0 3 " + std::to_string(t % 25) + " 0 " + std::to_string((t + 1) % 25) + " 0 " +
             std::to_string((t + 2) % 25) + " 0";
  tight += " 200";
  for (int f = 0; f < 200; ++f) {
    tight += " 25";
    for (int v = 0; v < 25; ++v) tight += " " + std::to_string(v % 10) + " 0 " + std::to_string(f % 10);
  }
  const Case cases[] = {
      // Cut off in the middle of the frame: the missing vertex reads as zeros.
      {"KVXA 1.0 0 1 0 0 0 3 0 0 1 0 2 0 1 3 5 5 5 6 6", 1, nullptr, 3},
      // Indices outside the lists read as zeros instead of stray memory.
      {"KVXA 1.0 1 .5 .5 1 0 0 0 3 -1 7 1 0 99 0 1 3 1 1 1 2 2 2 3 3 3", 1, nullptr, 3},
      // Counts far beyond the file end with it.
      {"KVXA 1.0 2000000000 0 0", 1, nullptr, 0},
      {"KVXA 1.0 0 1 0 0 0 2000000000 1 2", 1, nullptr, 0},
      {"KVXA 1.0 0 1 0 0 0 3 0 0 1 0 2 0 2000000000 1 0 0 0 1 0 0 0 1", 1, nullptr, 3},
      // A long comment line is all comment.
      {"KVXA 1.0 " + longComment + "0 1 0 0 0 3 0 0 1 0 2 0 1 3 0 0 0 1 0 0 0 1 0", 1, nullptr, 3},
      // Many frames of many corners would make a model far larger than any.
      {manyCorners, 0, "# malloc error\n", 0},
      {emptyFrames, 0, "# malloc error\n", 0},
      {tight, 1, nullptr, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    MeshObjectX object;
    std::string printed;
    ASSERT_EQ(LoadText(object, dir / "model.kvx", c.text, &printed), c.result);
    if (c.message) {
      EXPECT_EQ(printed, c.message + dir / "model.kvx" + "\n");
      EXPECT_EQ(object.groups.count, 0);
      continue;
    }
    object.buildTriangles();
    const int corners = object.groups.count > 0 ? object.groups.data[0].triangles.count : 0;
    EXPECT_EQ(corners, c.corners);
    for (int i = 0; i < corners; ++i) EXPECT_TRUE(std::isfinite(object.groups.data[0].triangles.data[i].position[0]));
  }
}
