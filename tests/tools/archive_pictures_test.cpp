// Every picture of the game loads from the resource archive alone, through
// the runtime's archive and picture readers, and comes out as generated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/bundle_archive.h"
#include "platform/seam.h"
#include "tests/files/scratch_dir.h"
#include "tests/tools/runtime_picture.h"

namespace {

const char* const kPictureNames[] = {
    "7k_tiles",    "7k_omino", "7k_verme",    "7k_mele",     "7k_numeri02", "7k_numeri03",
    "7k_numeri01", "7k_level", "7k_primascr", "7k_pausa",    "7k_punteggi", "7k_newrecord",
    "7k_gameover", "7k_storia", "7k_menuscr", "7k_initscr",  "7k_fine",     "fa_giallo",
};

// A fresh working directory holding nothing but the game's archive.
class ArchiveOnly : public ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    const std::string setup = "cp '" + std::string(VO2V_BIN_DIR) + "/VO2V_7KR.bnx' . && mkdir -p '" +
                              seam::DevicePath("/mnt/sd/") + "'";
    ASSERT_EQ(system(setup.c_str()), 0);
    archive_.reset("VO2V_7KR.bnx");
  }
  void TearDown() override {
    archive_.reset(nullptr);
    ScratchDir::TearDown();
  }
  BundleArchive archive_;
};

TEST_F(ArchiveOnly, EveryPictureLoadsFromTheArchive) {
  ASSERT_NE(access("grafica", F_OK), 0);
  for (const char* name : kPictureNames) {
    SCOPED_TRACE(name);
    char path[512];
    const std::string wanted = std::string("grafica/") + name + ".png";
    snprintf(path, sizeof path, "%s", wanted.c_str());
    ASSERT_EQ(archive_.resolve(path, path), 1);
    EXPECT_NE(std::string(path), wanted);  // unpacked, not found on disk
    Picture packed, original;
    ASSERT_TRUE(ReadWithRuntime(path, 0x8000ff, packed));
    ASSERT_TRUE(ReadWithRuntime(std::string(VO2V_BIN_DIR) + "/" + wanted, 0x8000ff, original));
    ASSERT_EQ(packed.width(), original.width());
    ASSERT_EQ(packed.height(), original.height());
    for (int y = 0; y < packed.height(); ++y)
      for (int x = 0; x < packed.width(); ++x) ASSERT_EQ(packed.at(x, y), original.at(x, y)) << x << "," << y;
  }
}

}  // namespace
