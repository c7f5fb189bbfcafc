// Saving slots as kvx files and loading them back, from disk or from the
// resource archive, with MODELSAVE and MODELLOAD.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/dyn_string.h"
#include "core/number_array.h"
#include "files/bundle_archive.h"
#include "platform/seam.h"
#include "scene3d/model_commands.h"
#include "scene3d/rainbows3d.h"
#include "tests/support/temp_dir.h"

namespace {

// Points Scene3DInstance and PrimaryArchive at the fixture's own scene and archive, and gives each
// test a temporary directory for its files.
class ModelStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    Scene3DInstance = &scene_;
    // Creates the host folder that seam::DevicePath gives for /mnt/sd/, so it exists before any
    // command runs.
    const std::string mkdir = "mkdir -p '" + seam::DevicePath("/mnt/sd/") + "'";
    ASSERT_EQ(std::system(mkdir.c_str()), 0);
    PrimaryArchive = &archive_;
  }
  void TearDown() override {
    // Empties the archive and clears the globals, so no later test sees this scene, this archive
    // or a builder slot left set.
    archive_.reset(nullptr);
    PrimaryArchive = nullptr;
    Scene3DInstance = nullptr;
    BuilderSlot = -1;
  }

  ObjectSlot& slot(int n) { return scene_.objectSlots.data[n]; }
  std::string path(const char* name) const { return dir_ / name; }

  // MODELLOAD with the text of `name`; the status, with `name` as the
  // command left it.
  double load(std::string& name, int slotNumber) {
    // MODELLOAD takes a DynString and may rewrite it, so the text is copied in and then read back
    // into name.
    DynString file(name.c_str());
    // Output is captured so that tests can look for messages such as the can't open line, or check
    // that nothing was printed.
    testing::internal::CaptureStdout();
    const double status = MODELLOAD(file, slotNumber);
    output_ = testing::internal::GetCapturedStdout();
    name = file.cStr();
    return status;
  }

  // Packs the file of the test's directory into an archive that becomes the
  // primary one.
  void usePackOf(const char* name) {
    // Runs bnxpack through VO2V_LAUNCH to pack the one file into models.bnx, then reopens archive_
    // on that pack. The command must return 0.
    const std::string pack = VO2V_LAUNCH "'" + std::string(VO2V_BIN_DIR) + "/bnxpack' '" + path("models.bnx") + "' '" +
                             path(name) + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    archive_.reset(path("models.bnx").c_str());
  }

  // Writes raw bytes, to make damaged or text files that MODELSAVE would never produce.
  void write(const char* name, const std::string& bytes) {
    FILE* file = std::fopen(path(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  // Built with a null device, since these tests only build, save and load.
  Rainbows3D scene_{nullptr};
  BundleArchive archive_;
  TempDir dir_{"vo2v_models"};
  std::string output_;
};

// A model of two triangles in one strip.
void BuildQuad(int slot) {
  // Four strip vertices give two triangles. Their colours, u, v and z all differ, so a load that
  // mixed them up would show in Faces.
  MODELBEGIN(slot);
  MODELVERTEX(-1, -1, 0, 0, 0, 0x0000FF);
  MODELVERTEX(1, -1, 0, 1, 0, 0x00FF00);
  MODELVERTEX(-1, 1, 0.5, 0, 1, 0xFF0000);
  MODELVERTEX(1, 1, 0.5, 1, 1, 0xFFFFFF);
  MODELEND();
}

// The corners of every triangle of the slot's first frame.
std::vector<double> Faces(int slot) {
  // Gives 27 values per triangle, nine for each corner, in triangle order.
  std::vector<double> values;
  for (int t = 0; t < MODELTRIANGLES(slot); ++t) {
    NumberArray face;
    MODELFACE(slot, 0, t, face);
    for (int k = 0; k < 3; ++k)
      for (int column = 0; column < 9; ++column) values.push_back(*face.at(k, column));
  }
  return values;
}

}  // namespace

TEST_F(ModelStorage, SavedModelLoadsBackFromDiskAndFromTheArchive) {
  BuildQuad(1);
  ASSERT_EQ(MODELTRIANGLES(1), 2);
  EXPECT_EQ(MODELSAVE(DynString(path("quad.kvx").c_str()), 1), 1);

  std::string name = path("quad.kvx");
  // Loading into slot 2 reproduces the faces and sets loaded 1 and sceneFlag 0. A name found on
  // disk comes back unchanged.
  EXPECT_EQ(load(name, 2), 1);
  EXPECT_EQ(name, path("quad.kvx"));
  EXPECT_EQ(slot(2).loaded, 1);
  EXPECT_EQ(slot(2).sceneFlag, 0);
  EXPECT_EQ(slot(2).meshes.count, 1);
  EXPECT_EQ(Faces(2), Faces(1));

  // Only inside the archive: the name comes back as the unpacked file's path.
  usePackOf("quad.kvx");
  ASSERT_EQ(std::remove(path("quad.kvx").c_str()), 0);
  // Once the disk file is removed, a name with another directory and capitals still finds it in
  // the archive. MODELLOAD then rewrites the name to the unpacked temporary file.
  name = "models/QUAD.KVX";
  EXPECT_EQ(load(name, 3), 1);
  EXPECT_EQ(name, archive_.lastTempFile);
  EXPECT_EQ(Faces(3), Faces(1));
}

TEST_F(ModelStorage, NamesFoundNowhereLeaveTheSlotAlone) {
  BuildQuad(4);
  // The archive holds only other.kvx, so nowhere.kvx is neither on disk nor inside it.
  write("other.kvx", "other");
  usePackOf("other.kvx");
  std::string name = path("nowhere.kvx");
  // Failure returns 0 and prints can't open. It leaves the name, and slot 4's quad, as they were.
  EXPECT_EQ(load(name, 4), 0);
  EXPECT_NE(output_.find("can't open("), std::string::npos) << output_;
  EXPECT_EQ(name, path("nowhere.kvx"));
  EXPECT_EQ(slot(4).loaded, 1);
  EXPECT_EQ(MODELTRIANGLES(4), 2);

  // A slot outside the table is never loaded, nor its name looked up.
  name = path("nowhere.kvx");
  EXPECT_EQ(load(name, 4096), 0);
  EXPECT_EQ(output_, "");

  // Saving a slot without parts writes nothing, and still reports 1.
  EXPECT_EQ(MODELSAVE(DynString(path("empty.kvx").c_str()), 5), 1);
  EXPECT_FALSE(std::fopen(path("empty.kvx").c_str(), "rb"));
}

TEST_F(ModelStorage, UnreadableFilesEmptyTheSlot) {
  // Each file is written under its own name: an empty file, a short one, plain text, a magic
  // alone, and a header with nothing after it.
  const std::pair<const char*, std::string> files[] = {
      {"empty.kvx", ""},
      {"short.kvx", "\x17\xB3"},
      {"text.kvx", "no model in here\n"},
      {"magic_only.kvx", std::string("\x17\xB3\xC6\x00", 4)},
      {"header_only.kvx", std::string("\x17\xB3\xC6\x00\x52\xB8\x1E\x85\xEB\x51\xF0\x3F", 12) +
                              std::string("\x01\x00\x00\x00\xFF\xFF\xFF\x7F\x00\x00\x00\x00", 12)},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.first);
    // The quad is rebuilt on each pass, so every failed load is seen emptying a loaded slot:
    // loaded drops to 0 and one part with no triangles stays.
    BuildQuad(6);
    write(file.first, file.second);
    std::string name = path(file.first);
    EXPECT_EQ(load(name, 6), 0);
    EXPECT_EQ(slot(6).loaded, 0);
    EXPECT_EQ(slot(6).meshes.count, 1);
    EXPECT_EQ(MODELTRIANGLES(6), 0);
  }
}

TEST_F(ModelStorage, LoadingIntoTheSlotBeingBuiltEndsTheBuild) {
  BuildQuad(1);
  MODELSAVE(DynString(path("quad.kvx").c_str()), 1);
  // One file is readable and one is broken. Either way, the load ends the build in slot 7.
  for (const char* file : {"quad.kvx", "broken.kvx"}) {
    SCOPED_TRACE(file);
    write("broken.kvx", "broken");
    MODELBEGIN(7);
    MODELVERTEX(5, 5, 5, 0, 0, 0);
    std::string name = path(file);
    const double status = load(name, 7);
    EXPECT_EQ(BuilderSlot, -1);
    // What the load left is recorded, then more vertices and MODELEND are sent. With BuilderSlot
    // at -1 they must change nothing.
    const int triangles = static_cast<int>(MODELTRIANGLES(7));
    const uint8_t loaded = slot(7).loaded;
    MODELVERTEX(6, 6, 6, 0, 0, 0);
    MODELVERTEX(7, 7, 7, 0, 0, 0);
    MODELEND();
    EXPECT_EQ(MODELTRIANGLES(7), triangles);
    EXPECT_EQ(slot(7).loaded, loaded);
    // MODELLOAD's result matches the loaded flag in both cases.
    EXPECT_EQ(status, loaded);
  }
}

TEST_F(ModelStorage, SceneFilesAreKnownByTheirFirstBytes) {
  // The name ends in .kvx, yet text opening with ";KVW" loads as a scene.
  write("scene.kvx", ";KVW\n[Objects]\ncount=0\n");
  std::string name = path("scene.kvx");
  EXPECT_EQ(load(name, 8), 1);
  EXPECT_EQ(slot(8).sceneFlag, 1);
  EXPECT_EQ(slot(8).loaded, 1);
}

TEST_F(ModelStorage, ASceneAndItsObjectsLoadFromTheArchiveAlone) {
  BuildQuad(1);
  EXPECT_EQ(MODELSAVE(DynString(path("quad.kvx").c_str()), 1), 1);
  // The scene names its object by a bare file name, which exists only inside the archive once both
  // disk files are removed.
  write("world.kvs", ";KVW\n[objects]\ncount=1\n1=quad.kvx\n");
  const std::string pack = VO2V_LAUNCH "'" + std::string(VO2V_BIN_DIR) + "/bnxpack' '" + path("models.bnx") + "' '" +
                           path("world.kvs") + "' '" + path("quad.kvx") + "'";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  archive_.reset(path("models.bnx").c_str());
  ASSERT_EQ(std::remove(path("world.kvs").c_str()), 0);
  ASSERT_EQ(std::remove(path("quad.kvx").c_str()), 0);

  // The scene is asked for under a directory it was never packed from. Its object is then read
  // from the archive too and gives the quad's faces.
  std::string name = "scenes/world.kvs";
  EXPECT_EQ(load(name, 4), 1);
  EXPECT_EQ(slot(4).sceneFlag, 1);
  ASSERT_EQ(slot(4).meshes.count, 1);
  EXPECT_EQ(MODELTRIANGLES(4), 2);
  EXPECT_EQ(Faces(4), Faces(1));
}
