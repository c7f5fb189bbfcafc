// The binary kvx model file: the packed form of a MeshObject. After the
// magic, a version (the double 1.02) and the group, palette and texture
// coordinate counts come the palette, the (u, v) pairs and per group its
// vertex count, quantisation offset and scale and 5 bytes per vertex (x, y,
// z, normal index, palette index); all little-endian. A file without the
// magic is read as a kvx text model.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/file_channel.h"
#include "files/whole_file_output.h"
#include "scene3d/kvx_text.h"
#include "scene3d/mesh_object.h"
#include "scene3d/triangle_assembly.h"

namespace {

constexpr uint32_t kKvxMagic = 0x00C6B317u;
constexpr double kKvxVersion = 1.02;
constexpr int kGroupHeaderSize = 28;
constexpr int kVertexSize = 5;

// Reads little-endian values from a file of known size; a read past its end
// fails and leaves the value 0.
class KvxReader {
 public:
  explicit KvxReader(FileChannel& file) : file_(file) {}

  bool bytes(uint8_t* out, int n) {
    if (n > remaining()) {
      memset(out, 0, static_cast<size_t>(n));
      return false;
    }
    const size_t got = fread(out, 1, static_cast<size_t>(n), file_.file);
    file_.position += static_cast<int>(got);
    if (got != static_cast<size_t>(n)) {
      memset(out, 0, static_cast<size_t>(n));
      return false;
    }
    return true;
  }
  bool u32(uint32_t& out) {
    uint8_t b[4];
    const bool ok = bytes(b, 4);
    out = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return ok;
  }
  bool i32(int32_t& out) {
    uint32_t bits;
    const bool ok = u32(bits);
    memcpy(&out, &bits, 4);
    return ok;
  }
  bool f32(float& out) {
    uint32_t bits;
    const bool ok = u32(bits);
    memcpy(&out, &bits, 4);
    return ok;
  }
  bool f64(double& out) {
    uint32_t low, high;
    const bool lowRead = u32(low);  // low word first, as stored
    const bool highRead = u32(high);
    const uint64_t bits = uint64_t{high} << 32 | low;
    memcpy(&out, &bits, 8);
    return lowRead && highRead;
  }
  // Whether `count` records of `size` bytes fit in what is left of the file.
  bool holds(int32_t count, int size) const { return int64_t{count} * size <= remaining(); }

 private:
  int64_t remaining() const { return int64_t{file_.size} - file_.position; }
  FileChannel& file_;
};

class KvxWriter {
 public:
  void u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
  }
  void i32(int32_t value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    u32(bits);
  }
  void f32(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    u32(bits);
  }
  void f64(double value) {
    uint64_t bits;
    memcpy(&bits, &value, 8);
    u32(static_cast<uint32_t>(bits));
    u32(static_cast<uint32_t>(bits >> 32));
  }
  void byte(uint8_t value) { bytes_.push_back(value); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

int32_t AtLeastZero(int32_t count) { return count < 1 ? 0 : count; }

// Sizes an array for exactly n elements read from a file.
template <class T>
void ReserveExactly(GrowArray<T>& array, int n) {
  array.step = 1;
  array.initial = 1;
  array.reserve(n);
}

}  // namespace

int MeshObject::loadKvx(const char* fileName, bool decodeVertices) {
  clear(true);
  FileChannel file;
  if (!file.openRead(fileName)) return 0;
  const auto fail = [&](const char* message) {
    printf("%s\n", message);
    printf("%s\n", fileName);
    file.close();
    clear(true);
    return 0;
  };

  KvxReader in(file);
  uint32_t magic = 0;
  if (!in.u32(magic) || magic != kKvxMagic) {
    file.close();
    KvxTextModel model;
    if (!model.load(fileName)) return fail("# read error");
    if (!model.toMesh(*this)) return fail("# malloc error");
    pack();
    return 1;
  }

  double version = 0;
  int32_t groupCount = 0, paletteCount = 0, coordCount = 0;
  // Every field is read in file order, also after a short read.
  const bool versionRead = in.f64(version);
  const bool groupsRead = in.i32(groupCount);
  const bool palettesRead = in.i32(paletteCount);
  const bool coordsRead = in.i32(coordCount);
  const bool headerRead = versionRead && groupsRead && palettesRead && coordsRead;
  // A damaged version that is no number is no 1.02 either.
  if (file.position >= 12 && !(version == kKvxVersion)) {
    printf("Wrong .kvx version.\n");
    return fail("# read error");
  }
  groupCount = AtLeastZero(groupCount);
  paletteCount = AtLeastZero(paletteCount);
  coordCount = AtLeastZero(coordCount);
  // Counts the file cannot hold mark it as damaged before anything is sized
  // by them.
  if (!headerRead || !in.holds(paletteCount, 4)) return fail("# read error");

  ReserveExactly(palette, paletteCount);
  for (int i = 0; i < paletteCount; ++i) {
    uint32_t colour;
    in.u32(colour);
    palette.append(colour);
  }

  if (!in.holds(coordCount, 8)) return fail("# read error");
  ReserveExactly(uCoords, coordCount);
  ReserveExactly(vCoords, coordCount);
  for (int i = 0; i < coordCount; ++i) {
    float u, v;
    in.f32(u);
    in.f32(v);
    uCoords.append(u);
    vCoords.append(v);
  }

  if (!in.holds(groupCount, kGroupHeaderSize)) return fail("# read error");
  ReserveExactly(groups, groupCount);
  for (int g = 0; g < groupCount; ++g) {
    VertexGroup& group = groups.data[groups.count++];
    int32_t vertexCount = 0;
    bool ok = in.i32(vertexCount);
    for (float& value : group.offset) ok &= in.f32(value);
    for (float& value : group.scale) ok &= in.f32(value);
    vertexCount = AtLeastZero(vertexCount);
    if (!ok || !in.holds(vertexCount, kVertexSize)) return fail("# read error");
    ReserveExactly(group.packed, vertexCount);
    for (int k = 0; k < vertexCount; ++k) {
      uint8_t b[kVertexSize];
      if (!in.bytes(b, kVertexSize)) return fail("# read error");
      PackedVertex vertex;
      vertex.x = b[0];
      vertex.y = b[1];
      vertex.z = b[2];
      vertex.normalIndex = b[3];
      vertex.paletteIndex = b[4];
      group.packed.append(vertex);
    }
  }

  if (decodeVertices) {
    for (int g = 0; g < groups.count; ++g) {
      VertexGroup& group = groups.data[g];
      group.expanded.clear();
      ReserveExactly(group.expanded, group.packed.count);
      for (int k = 0; k < group.packed.count; ++k) group.expanded.append(DecodePackedVertex(*this, group, k));
    }
  }
  normalsDone = 1;
  file.close();
  return 1;
}

int MeshObject::saveKvx(const char* fileName) {
  KvxWriter out;
  out.u32(kKvxMagic);
  out.f64(kKvxVersion);
  out.i32(groups.count);
  out.i32(palette.count);
  out.i32(uCoords.count);
  for (int i = 0; i < palette.count; ++i) out.u32(palette.data[i]);
  for (int i = 0; i < uCoords.count; ++i) {
    out.f32(uCoords.data[i]);
    out.f32(i < vCoords.count ? vCoords.data[i] : 0.0f);
  }
  for (int g = 0; g < groups.count; ++g) {
    const VertexGroup& group = groups.data[g];
    out.i32(group.packed.count);
    for (float value : group.offset) out.f32(value);
    for (float value : group.scale) out.f32(value);
    for (int k = 0; k < group.packed.count; ++k) {
      const PackedVertex& v = group.packed.data[k];
      for (uint8_t b : {v.x, v.y, v.z, v.normalIndex, v.paletteIndex}) out.byte(b);
    }
  }

  WholeFileOutput file(fileName);
  // A file that cannot be made is told by the output itself.
  const bool made = file.good();
  file.write(out.bytes().data(), out.bytes().size());
  if (!file.finish()) {
    if (made) printf("can't write to file: %s\n", fileName);
    return 0;
  }
  return 1;
}
