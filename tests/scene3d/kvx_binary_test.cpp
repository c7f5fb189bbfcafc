/*
 * Saves a sample model to a binary .kvx file and reads it back, byte for byte and through the
 * loader. It then damages copies of the saved bytes: cut short, a bad version, or counts larger
 * than the file. Each damaged load must return 0, print the expected message, leave the target
 * object empty and close its file. It also checks which odd counts still load, and that failed
 * saves leave no file behind.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene3d/mesh_object.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/scene3d/kvx_loading.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Palette with colours and break codes, five texture coordinates and two
// groups of their own quantisation; tangent bytes are not stored.
void FillSample(MeshObject& object) {
  // Palette indices 1 and 3 are break codes rather than colours; the vertices below use indices 0
  // to 2.
  for (uint32_t c : {0x000000FFu, BreakStrip, 0x00FFFFFFu, BreakSeparate}) object.palette.append(c);
  for (int i = 0; i < 5; ++i) {
    object.uCoords.append(0.125f * static_cast<float>(i));
    object.vCoords.append(-2.5f + static_cast<float>(i));
  }
  for (int g = 0; g < 2; ++g) {
    object.groups.append(VertexGroup());
    VertexGroup& group = object.groups.data[g];
    for (int axis = 0; axis < 3; ++axis) {
      group.offset[axis] = 10.5f * static_cast<float>(axis + g);
      group.scale[axis] = 0.01f * static_cast<float>(axis + 1 + g);
    }
    // Group 0 gets five vertices and group 1 gets four, so the two groups take 53 and 48 bytes in
    // the file (28-byte header plus 5 bytes a vertex).
    for (int k = 0; k < 5 - g; ++k) {
      PackedVertex p;
      p.x = static_cast<uint8_t>(k * 50 + g);
      p.y = static_cast<uint8_t>(255 - k);
      p.z = static_cast<uint8_t>(k * 7);
      p.normalIndex = static_cast<uint8_t>(k * 40);
      // Non-zero tangent and bitangent bytes show that they are dropped: the read-back test
      // expects 0 for both.
      p.tangentIndex = 9;
      p.bitangentIndex = 11;
      // Gives BreakStrip to the first vertex, white to k = 3 and the first colour to the rest.
      p.paletteIndex = static_cast<uint8_t>(k == 0 ? 1 : k % 3 == 0 ? 2 : 0);
      group.packed.append(p);
    }
  }
}

// Writes a 32-bit value low byte first, as the file stores its counts; the caller must keep at + 4
// within the buffer.
void PutU32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A failed load must clear every list, so each case fills the object first and then checks it with
// this.
void ExpectEmpty(const MeshObject& object) {
  EXPECT_EQ(object.groups.count, 0);
  EXPECT_EQ(object.palette.count, 0);
  EXPECT_EQ(object.uCoords.count, 0);
  EXPECT_EQ(object.vCoords.count, 0);
}

// Each test starts from the sample model saved in a fresh directory.
class KvxBinary : public testing::Test {
 protected:
  void SetUp() override {
    FillSample(saved);
    ASSERT_EQ(saved.saveKvx(path.c_str()), 1);
    good = fixtures::ReadBytes(path);
  }
  // Loads the sample file after `change` has been made to its bytes.
  int loadChanged(const std::function<void(Bytes&)>& change, MeshObject& object, std::string* printed) {
    // Each case works on a fresh copy of the saved bytes, so no damage carries over to the next
    // case.
    Bytes bytes = good;
    change(bytes);
    fixtures::WriteBytes(path, bytes);
    return LoadKvxPrinting(object, path, printed);
  }
  TempDir dir{"kvx_binary"};
  const std::string path = dir / "model.kvx";
  MeshObjectX saved;
  Bytes good;
};

}  // namespace

TEST_F(KvxBinary, SavedModelReadsBackPacked) {
  const Bytes& bytes = good;
  // The first 12 bytes are compared as the saver writes them; bytes 12..23 are the counts 2
  // groups, 4 palette entries and 5 texture coordinates.
  const Bytes header = {0x17, 0xB3, 0xC6, 0x00, 0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F,
                        2,    0,    0,    0,    4,    0,    0,    0,    5,    0,    0,    0};
  ASSERT_GE(bytes.size(), header.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 24), header);
  // 24 header bytes, 4 bytes a palette entry, 8 bytes a coordinate (u and v floats), then each
  // group's 28-byte header and its vertices: 24 + 16 + 40 + 53 + 48 = 181 bytes.
  EXPECT_EQ(bytes.size(), 24u + 4 * 4 + 8 * 5 + (28 + 5 * 5) + (28 + 5 * 4));

  for (bool decode : {false, true}) {
    SCOPED_TRACE(decode ? "decoded" : "packed only");
    MeshObjectX loaded;
    loaded.palette.append(7);  // whatever was there goes
    ASSERT_EQ(LoadKvxPrinting(loaded, path, nullptr, decode), 1);
    EXPECT_EQ(loaded.normalsDone, 1);
    ASSERT_EQ(loaded.palette.count, 4);
    EXPECT_EQ(0, memcmp(loaded.palette.data, saved.palette.data, 4 * sizeof(uint32_t)));
    ASSERT_EQ(loaded.uCoords.count, 5);
    ASSERT_EQ(loaded.vCoords.count, 5);
    EXPECT_EQ(0, memcmp(loaded.uCoords.data, saved.uCoords.data, 5 * sizeof(float)));
    EXPECT_EQ(0, memcmp(loaded.vCoords.data, saved.vCoords.data, 5 * sizeof(float)));
    ASSERT_EQ(loaded.groups.count, 2);
    for (int g = 0; g < 2; ++g) {
      const VertexGroup& a = saved.groups.data[g];
      const VertexGroup& b = loaded.groups.data[g];
      EXPECT_EQ(0, memcmp(a.offset, b.offset, sizeof a.offset));
      EXPECT_EQ(0, memcmp(a.scale, b.scale, sizeof a.scale));
      ASSERT_EQ(b.packed.count, a.packed.count);
      for (int k = 0; k < a.packed.count; ++k) {
        const PackedVertex& p = a.packed.data[k];
        const PackedVertex& q = b.packed.data[k];
        EXPECT_EQ((std::vector<int>{q.x, q.y, q.z, q.normalIndex, q.paletteIndex, q.tangentIndex, q.bitangentIndex}),
                  (std::vector<int>{p.x, p.y, p.z, p.normalIndex, p.paletteIndex, 0, 0}));
      }
      EXPECT_EQ(b.triangles.count, 0);
      // Only the decoding load fills the expanded list, one entry per packed vertex; neither load
      // builds triangles.
      EXPECT_EQ(b.expanded.count, decode ? b.packed.count : 0);
    }
    if (decode) {
      // Decoded as the triangle lists decode: break vertices included.
      const VertexGroup& group = loaded.groups.data[0];
      EXPECT_EQ(group.expanded.data[0].colour, BreakStrip);
      // Vertex 2 of group 0 was saved with x = 100, so its position is that byte minus the group
      // offset, times the group scale.
      EXPECT_FLOAT_EQ(group.expanded.data[2].position[0], (100.0f - group.offset[0]) * group.scale[0]);
      EXPECT_FLOAT_EQ(group.expanded.data[2].v, -(-0.5f));
    }
  }
}

TEST_F(KvxBinary, DamagedFilesFailAndLeaveTheObjectEmpty) {
  // Group 0's header starts after the 24-byte header, the 16-byte palette and the 40 coordinate
  // bytes, at byte 80; its first 4 bytes are the vertex count.
  const size_t group0 = 24 + 16 + 40;

  const std::string readError = "# read error\n" + path + "\n";
  const std::string wrongVersion = "Wrong .kvx version.\n" + readError;
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    const std::string& message;
  };
  const Case cases[] = {
      {"ends inside the vertex bytes", [](Bytes& b) { b.resize(b.size() - 2); }, readError},
      {"ends inside a group header", [&](Bytes& b) { b.resize(group0 + 10); }, readError},
      {"ends inside the palette", [](Bytes& b) { b.resize(30); }, readError},
      {"ends inside the counts", [](Bytes& b) { b.resize(18); }, readError},
      {"ends inside the version", [](Bytes& b) { b.resize(9); }, readError},
      {"version 1.0", [](Bytes& b) { PutU32(b, 4, 0), PutU32(b, 8, 0x3FF00000); }, wrongVersion},
      {"version no number", [](Bytes& b) { PutU32(b, 4, 1), PutU32(b, 8, 0x7FF80000); }, wrongVersion},
      {"group count past the file", [](Bytes& b) { PutU32(b, 12, 0x7FFFFFFF); }, readError},
      {"palette count past the file", [](Bytes& b) { PutU32(b, 16, 0x7FFFFFFF); }, readError},
      {"coordinate count past the file", [](Bytes& b) { PutU32(b, 20, 0x40000000); }, readError},
      {"vertex count past the file", [&](Bytes& b) { PutU32(b, group0, 0x7FFFFFFF); }, readError},
  };
  // The descriptor count is compared after all cases, so a load that fails without closing its
  // file shows up here.
  const int openFiles = fixtures::OpenDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshObjectX object;
    FillSample(object);
    std::string printed;
    EXPECT_EQ(loadChanged(c.damage, object, &printed), 0);
    EXPECT_EQ(printed, c.message);
    ExpectEmpty(object);
  }
  EXPECT_EQ(fixtures::OpenDescriptorCount(), openFiles);
}

TEST_F(KvxBinary, EmptyCountsAndTrailingBytesAreNoDamage) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    int groups;
    int firstGroupVertices;
  };
  const Case cases[] = {
      {"no groups", [](Bytes& b) { PutU32(b, 12, 0); }, 0, 0},
      {"negative counts mean none", [](Bytes& b) { b.resize(24), PutU32(b, 12, -3), PutU32(b, 16, -1), PutU32(b, 20, -9); }, 0, 0},
      {"an empty group", [](Bytes& b) { PutU32(b, 12, 1), PutU32(b, 24 + 16 + 40, 0); }, 1, 0},
      {"bytes after the last group", [](Bytes& b) { b.insert(b.end(), {1, 2, 3}); }, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshObjectX object;
    ASSERT_EQ(loadChanged(c.change, object, nullptr), 1);
    ASSERT_EQ(object.groups.count, c.groups);
    if (c.groups > 0) {
      EXPECT_EQ(object.groups.data[0].packed.count, c.firstGroupVertices);
    }
  }
  MeshObjectX missing;
  FillSample(missing);
  // A file that does not exist fails like a damaged one and also empties the object.
  EXPECT_EQ(LoadKvxPrinting(missing, dir / "missing.kvx", nullptr), 0);
  ExpectEmpty(missing);
}

TEST_F(KvxBinary, WriteFailuresAreReported) {
  const std::string noFolder = dir / "no/such/model.kvx";
  testing::internal::CaptureStdout();
  EXPECT_EQ(saved.saveKvx(noFolder.c_str()), 0);
  // Flushes stdio's buffer so the message is in the captured output before the capture ends.
  fflush(stdout);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("can't write to file: " + noFolder + "\n"), std::string::npos) << printed;

  // A disk that fills up: no partial model is left behind.
  const std::string full = dir / "full.kvx";
  // The file-size limit of 40 bytes is far below the 181 bytes the save needs, so writing fails
  // partway; the save must return 0 and remove what it wrote.
  fixtures::WithFileSizeLimit(40, [&] { EXPECT_EQ(saved.saveKvx(full.c_str()), 0); });
  EXPECT_TRUE(fixtures::ReadBytes(full).empty());
  EXPECT_NE(access(full.c_str(), F_OK), 0);
}
