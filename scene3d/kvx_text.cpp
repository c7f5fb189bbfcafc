/*
 * Reads a kvx text model into texture coordinates, polygons and frames, then expands it into mesh
 * vertices. Every value comes through nextToken, which consumes bytes up to the end of one token
 * and raises atEnd once the file has no byte left; load's loops test atEnd, so a short file stops
 * them early. toMesh uses fileSize, which load sets, for its size limit, so load must run first.
 * toMesh checks fitsMeshLimits before writing anything, then writes a fan break and the corners of
 * every polygon into one group per frame.
 */
#include "scene3d/kvx_text.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "core/number_conversion.h"
#include "files/file_channel.h"
#include "scene3d/mesh_object.h"

namespace {

// Only these four separate tokens; any other control byte, such as a form feed, becomes part of a
// token.
bool IsWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Comments end with their line (or the file).
void SkipComment(FileChannel& file, bool& atEnd) {
  // Each byte read also advances the channel's position, so the channel's count of bytes read
  // stays in step with the stream.
  for (;;) {
    const int c = getc(file.file);
    file.advance(1);
    if (c == EOF) {
      atEnd = true;
      return;
    }
    if (c == '\n') return;
  }
}

// Converting a double outside float range is undefined in C++, so such values become signed
// infinity; NaN fails both tests and is converted as it is.
float NarrowToFloat(double value) {
  if (value > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (value < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace

float KvxTextModel::nextToken(FileChannel& file) {
  int length = 0;
  while (!atEnd) {
    const int c = getc(file.file);
    file.advance(1);
    if (c == EOF) {
      atEnd = true;
      break;
    }
    // A '#' ends a token just as white space does: "12#note" gives 12 and skips the rest of the
    // line.
    if (c == '#') {
      SkipComment(file, atEnd);
      if (length > 0) break;
      continue;
    }
    if (IsWhiteSpace(c)) {
      if (length > 0) break;
      continue;
    }
    // Bytes past 1023 are still consumed, so an overlong token ends at the next separator with
    // only its start kept.
    if (length < kTokenSize - 1) token[length++] = static_cast<char>(c);
  }
  token[length] = '\0';
  // strtod reads the leading number only: "3x" gives 3, "abc" gives 0.
  return length > 0 ? NarrowToFloat(strtod(token, nullptr)) : 0.0f;
}

// Resetting atEnd lets a second load read its file from the start.
void KvxTextModel::clear() {
  polygons.clear();
  frames.clear();
  texCoords.clear();
  atEnd = false;
  fileSize = 0;
  token[0] = '\0';
}

// Elements the file ends before are not added: they would be all zeros,
// which is what an index past a list reads as anyway.
int KvxTextModel::load(const char* fileName) {
  clear();
  FileChannel file;
  if (!file.openRead(fileName)) return 0;
  fileSize = file.size;
  nextToken(file);
  const bool isText = strcmp(token, "KVXA") == 0;
  const float version = isText ? nextToken(file) : 0.0f;
  if (!isText || version > 1.1f) {
    file.close();
    return 0;
  }
  // Below 1.1, including 1.0, a frame vertex has only its position, and its normal stays 0.
  const bool hasNormals = version >= 1.1f;

  const int texCoordCount = TruncateToInt(nextToken(file));
  // A negative count runs no loop. An element begun before the end is kept, with 0 for the values
  // the file lacks.
  for (int i = 0; i < texCoordCount && !atEnd; ++i) {
    KvxTexCoord coord;
    coord.u = nextToken(file);
    coord.v = nextToken(file);
    texCoords.push_back(coord);
  }

  const int polygonCount = TruncateToInt(nextToken(file));
  for (int i = 0; i < polygonCount && !atEnd; ++i) {
    KvxPolygon polygon;
    polygon.red = TruncateToInt(nextToken(file));
    polygon.green = TruncateToInt(nextToken(file));
    polygon.blue = TruncateToInt(nextToken(file));
    const int corners = TruncateToInt(nextToken(file));
    for (int c = 0; c < corners && !atEnd; ++c) {
      polygon.vertexIndices.push_back(TruncateToInt(nextToken(file)));
      // Both index lists grow together, so they always have equal length; toMesh reads
      // texCoordIndices[c] on that basis.
      polygon.texCoordIndices.push_back(TruncateToInt(nextToken(file)));
    }
    polygons.push_back(std::move(polygon));
  }

  const int frameCount = TruncateToInt(nextToken(file));
  for (int f = 0; f < frameCount && !atEnd; ++f) {
    // The frame is added before its vertices, so a frame listing no vertices still becomes an
    // empty-cornered group.
    frames.emplace_back();
    KvxFrame& frame = frames.back();
    const int vertexCount = TruncateToInt(nextToken(file));
    for (int i = 0; i < vertexCount && !atEnd; ++i) {
      KvxFrameVertex vertex;
      vertex.x = nextToken(file);
      vertex.y = nextToken(file);
      vertex.z = nextToken(file);
      if (hasNormals) {
        vertex.nx = nextToken(file);
        vertex.ny = nextToken(file);
        vertex.nz = nextToken(file);
      }
      frame.vertices.push_back(vertex);
    }
  }
  file.close();
  return 1;
}

int64_t KvxTextModel::meshVertexCount() const {
  // One fan break per polygon plus one vertex per corner, times the frames: 2 polygons of 3 and 4
  // corners over 5 frames give (2 + 7) × 5 = 45.
  int64_t perFrame = static_cast<int64_t>(polygons.size());
  for (const KvxPolygon& polygon : polygons) perFrame += static_cast<int64_t>(polygon.vertexIndices.size());
  return perFrame * static_cast<int64_t>(frames.size());
}

bool KvxTextModel::fitsMeshLimits() const {
  const int64_t count = meshVertexCount();
  // Counted in 64 bits so large counts cannot wrap; a 1000-byte file allows at most 4000 vertices.
  return count <= kMaxMeshVertices && count <= fileSize * kMaxMeshVerticesPerFileByte;
}

bool KvxTextModel::toMesh(MeshObject& object) const {
  object.clear(true);
  if (!fitsMeshLimits()) return false;
  MeshVertex fanBreak;
  fanBreak.colour = BreakFan;
  fanBreak.r = fanBreak.g = fanBreak.b = 1.0f;
  object.groups.reserve(static_cast<int>(frames.size()));
  for (const KvxFrame& frame : frames) {
    const std::vector<KvxFrameVertex>& vertices = frame.vertices;
    object.groups.append(VertexGroup());
    // The reference is taken after append, which may move the array's storage.
    VertexGroup& group = object.groups.data[object.groups.count - 1];
    for (const KvxPolygon& polygon : polygons) {
      group.expanded.append(fanBreak);
      // Only the low 8 bits of each channel are kept: 256 gives 0 and -1 gives 255.
      const uint32_t red = static_cast<uint32_t>(polygon.red) & 0xFF;
      const uint32_t green = static_cast<uint32_t>(polygon.green) & 0xFF;
      const uint32_t blue = static_cast<uint32_t>(polygon.blue) & 0xFF;
      for (size_t c = 0; c < polygon.vertexIndices.size(); ++c) {
        MeshVertex corner;
        const int vertexIndex = polygon.vertexIndices[c];
        // A corner whose index is out of range keeps a zero position and normal.
        if (vertexIndex >= 0 && static_cast<size_t>(vertexIndex) < vertices.size()) {
          const KvxFrameVertex& v = vertices[static_cast<size_t>(vertexIndex)];
          corner.position[0] = v.x;
          corner.position[1] = v.y;
          corner.position[2] = v.z;
          corner.normal[0] = v.nx;
          corner.normal[1] = v.ny;
          corner.normal[2] = v.nz;
        }
        const int coordIndex = polygon.texCoordIndices[c];
        if (coordIndex >= 0 && static_cast<size_t>(coordIndex) < texCoords.size()) {
          corner.u = texCoords[static_cast<size_t>(coordIndex)].u;
          corner.v = texCoords[static_cast<size_t>(coordIndex)].v;
        }
        // Packed as 0x00BBGGRR: red 255, green 128, blue 0 give 0x000080FF. With the top byte 0 it
        // is never a break code.
        corner.colour = red | green << 8 | blue << 16;
        corner.r = static_cast<float>(red) / 255.0f;
        corner.g = static_cast<float>(green) / 255.0f;
        corner.b = static_cast<float>(blue) / 255.0f;
        group.expanded.append(corner);
      }
    }
  }
  return true;
}
