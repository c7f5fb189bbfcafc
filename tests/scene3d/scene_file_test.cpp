/*
 * Writes a folder of pictures and models and checks what LoadSceneFile puts into an ObjectSlot. A
 * .kvw text lists textures and objects by number, and section names and keys are matched
 * regardless of case. Each entry is resolved from the scene's own folder, or from the current
 * directory for a bare name. A missing, damaged or oversized entry leaves its place empty while
 * the scene still loads and returns 1.
 */
#include "scene3d/scene_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/bundle_archive.h"
#include "platform/upper_memory.h"
#include "scene3d/rainbows3d.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

void WriteText(const std::string& path, const std::string& text) {
  fixtures::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A binary model of one triangle.
void WriteTriangleModel(const std::string& path) {
  MeshObjectX model;
  model.palette.append(0x00FFFFFFu);
  model.groups.append(VertexGroup());
  // x is 0, 100, 0, and y is 0 where x is 0 and 50 otherwise.
  for (uint8_t x : {0, 100, 0}) {
    PackedVertex p;
    p.x = x;
    p.y = x == 0 ? 0 : 50;
    model.groups.data[0].packed.append(p);
  }
  // Until this line the third point equals the first at (0,0). y 100 gives the triangle area.
  model.groups.data[0].packed.data[2].y = 100;
  // saveKvx must return 1, or the model every test relies on is missing.
  ASSERT_EQ(model.saveKvx(path.c_str()), 1);
}

// Textures: a 2 x 2 BMP, a missing file and a file that is no picture.
// Objects: a binary model, a text model, a damaged model and a count one
// larger than the keys given.
const char kScene[] =
    ";KVW a test scene\n"
    "[TEXTURES]\nCOUNT=3\n1=red.bmp\n2=missing.png\n3=notes.txt\n"
    "[objects]\ncount=4\n"
    "1=triangle.kvx\n1TA=1\n1tb=3\n"
    "2=quad.txt\n2ta=-1\n"
    "3=broken.kvx\n3ta=0\n";

// Builds dir/a/b/ holding the scene and every file it names, so entries must be resolved against
// the scene file's folder.
struct SceneFolder {
  TempDir dir{"scene_file"};
  std::string folder = dir / "a/b/";
  SceneFolder() {
    EXPECT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
    EXPECT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteText(folder + "scene.kvw", kScene);
    fixtures::WriteBytes(folder + "red.bmp", fixtures::MakeBmp(40, 24, 2, 2, {}, {{0, 0, 255, 0, 0, 255}, {0, 0, 255, 0, 0, 255}}));
    WriteText(folder + "notes.txt", "no picture");
    WriteTriangleModel(folder + "triangle.kvx");
    // The second object is a text model, which loads as six triangle-list vertices.
    WriteText(folder + "quad.txt", "KVXA 1.0 0 1 255 0 0 4 0 0 1 0 2 0 3 0 1 4 0 0 0 2 0 0 2 2 0 0 2 0");
    // Only the first bytes of a binary model, so reading it fails with a read error.
    WriteText(folder + "broken.kvx", std::string("\x17\xB3\xC6\x00", 4));
  }
};

class SceneFile : public testing::Test {
 protected:
  // InitUpperMemory comes before CreateArchives(""), and both archives are released after each
  // test.
  void SetUp() override {
    InitUpperMemory();
    CreateArchives("");
  }
  void TearDown() override {
    ReleaseArchive(SecondaryArchive);
    ReleaseArchive(PrimaryArchive);
  }
};

void ExpectLoadedScene(const ObjectSlot& slot) {
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.sceneFlag, 1);
  // red.bmp loads as texture 1, and the missing file and the non-picture file both give 0.
  ASSERT_EQ(slot.textures.count, 3);
  EXPECT_EQ(slot.textures.data[0], 1);
  EXPECT_EQ(slot.textures.data[1], 0);
  EXPECT_EQ(slot.textures.data[2], 0);

  ASSERT_EQ(slot.meshes.count, 4);
  const MeshObjectX& triangle = slot.meshes.data[0];
  // The packed triangle is expanded into a three-vertex triangle list with a positive radius.
  // 1TA=1 and 1tb=3 come back as 0 and 2.
  ASSERT_EQ(triangle.groups.count, 1);
  EXPECT_EQ(triangle.groups.data[0].triangles.count, 3);
  EXPECT_GT(triangle.groups.data[0].radius, 0.0f);
  EXPECT_EQ(triangle.ta, 0);
  EXPECT_EQ(triangle.tb, 2);

  const MeshObjectX& quad = slot.meshes.data[1];
  ASSERT_EQ(quad.groups.count, 1);
  EXPECT_EQ(quad.groups.data[0].triangles.count, 6);
  // The text model comes back tinted. 2ta=-1 stays -1, and the absent tb is 0.
  EXPECT_EQ(quad.tinted, 1);
  EXPECT_EQ(quad.ta, -1);
  EXPECT_EQ(quad.tb, 0);

  // The damaged model and the fourth entry, which has no keys, keep places with no groups.
  for (int empty : {2, 3}) {
    EXPECT_EQ(slot.meshes.data[empty].groups.count, 0) << empty;
    EXPECT_EQ(slot.meshes.data[empty].ta, 0) << empty;
  }
}

}  // namespace

TEST_F(SceneFile, FillsTheSlotFromTheSceneDirectory) {
  SceneFolder scene;
  ObjectSlot slot;
  // The count is compared after the load, so a file the load left open would show as a change.
  const int openFiles = fixtures::OpenDescriptorCount();
  testing::internal::CaptureStdout();
  // The load returns 1 although one object fails, and that object's error and path are printed.
  EXPECT_EQ(LoadSceneFile((scene.folder + "scene.kvw").c_str(), slot, 0x8000FF), 1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(fixtures::OpenDescriptorCount(), openFiles);
  ExpectLoadedScene(slot);
  EXPECT_NE(printed.find("# read error\n" + scene.folder + "broken.kvx\n"), std::string::npos) << printed;

  // A bare name takes its entries from the current directory.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // The working directory is restored before the checks, so a failing check does not leave later
  // tests in the scene folder.
  ASSERT_EQ(chdir(scene.folder.c_str()), 0);
  ObjectSlot here;
  testing::internal::CaptureStdout();
  LoadSceneFile("scene.kvw", here, 0x8000FF);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(chdir(previous), 0);
  ExpectLoadedScene(here);
}

TEST_F(SceneFile, MissingOrDamagedSceneGivesAnEmptyLoadedScene) {
  TempDir dir("scene_file");
  const std::string huge = ";KVW\n[textures]\ncount=1e12\n[objects]\ncount=5000\n1=x.kvx\n";
  const std::string negative = ";KVW\n[textures]\ncount=-2\n[objects]\ncount=-1\n";
  WriteText(dir / "huge.kvw", huge);
  WriteText(dir / "negative.kvw", negative);
  for (const char* name : {"missing.kvw", "huge.kvw", "negative.kvw"}) {
    SCOPED_TRACE(name);
    ObjectSlot slot;
    testing::internal::CaptureStdout();
    // Missing, huge and negative counts alike give a loaded scene with no textures and no parts.
    EXPECT_EQ(LoadSceneFile((dir / name).c_str(), slot, 0), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(slot.loaded, 1);
    EXPECT_EQ(slot.sceneFlag, 1);
    EXPECT_EQ(slot.textures.count, 0);
    EXPECT_EQ(slot.meshes.count, 0);
  }
}

// One model named again and again fills the scene's vertices up to its limit:
// a model that would go past it is left empty, smaller ones after it still fit.
TEST_F(SceneFile, RepeatedModelsStopAtTheScenesVertexLimit) {
  TempDir dir("scene_file");
  constexpr int kVertices = 100000;
  // Two copies of the model must fit under MaxSceneVertices and three must not, or the expected
  // counts below would not hold.
  static_assert(3 * int64_t{kVertices} > MaxSceneVertices && 2 * int64_t{kVertices} < MaxSceneVertices, "");
  {
    // Every vertex a break code: much to hold, nothing to draw.
    MeshObjectX model;
    model.palette.append(BreakFan);
    model.groups.append(VertexGroup());
    GrowArray<PackedVertex>& packed = model.groups.data[0].packed;
    packed.reserve(kVertices);
    packed.count = kVertices;
    ASSERT_EQ(model.saveKvx((dir / "big.kvx").c_str()), 1);
  }
  WriteTriangleModel(dir / "triangle.kvx");
  WriteText(dir / "many.kvw", ";KVW\n[objects]\ncount=4\n1=big.kvx\n2=big.kvx\n3=big.kvx\n4=triangle.kvx\n");
  ObjectSlot slot;
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadSceneFile((dir / "many.kvw").c_str(), slot, 0), 1);
  // Only the third big model fails, printing one malloc error with its path.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# malloc error\n" + dir / "big.kvx" + "\n");
  ASSERT_EQ(slot.meshes.count, 4);
  // The first two take 200000 vertices, the third would pass the limit and stays empty, and the
  // triangle's 3 still fit after it.
  const int expected[4] = {kVertices, kVertices, 0, 3};
  for (int m = 0; m < 4; ++m) {
    const MeshObjectX& object = slot.meshes.data[m];
    EXPECT_EQ(object.groups.count > 0 ? object.groups.data[0].packed.count : 0, expected[m]) << m;
  }
}
