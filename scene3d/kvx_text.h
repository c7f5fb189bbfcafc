// The kvx text model: the hand-editable form of a kvx model. After the magic
// "KVXA" and a version come texture coordinates, coloured polygons that
// index them, and frames of vertex positions (with normals from version 1.1
// on); every value is a number token, the structure follows from the counts.
// A model is read into a KvxTextModel and turned into one vertex group per
// frame, one triangle fan per polygon, ready for MeshObject::pack.
#pragma once

#include <cstdint>

#include <vector>

struct FileChannel;
class MeshObject;

struct KvxPolygon {
  int red = 0, green = 0, blue = 0;
  std::vector<int> vertexIndices;   // per corner, a vertex of the frame
  std::vector<int> texCoordIndices;  // per corner, a texture coordinate
};

struct KvxTexCoord {
  float u = 0, v = 0;
};

struct KvxFrameVertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;  // 0 unless the file gives normals
};

struct KvxFrame {
  std::vector<KvxFrameVertex> vertices;
};

class KvxTextModel {
 public:
  static constexpr int kTokenSize = 1024;
  // The most vertices a model may turn into. Its frames multiply its
  // polygons, and a frame that lists fewer vertices than the polygons use
  // still gets every corner, so a small damaged file could ask for far more
  // than any model needs, or than the file holds.
  static constexpr int64_t kMaxMeshVertices = int64_t{1} << 22;
  // A model of real geometry lists every vertex of every frame and becomes
  // fewer than 2 vertices per byte of its file.
  static constexpr int64_t kMaxMeshVerticesPerFileByte = 4;

  char token[kTokenSize] = {};  // text of the last token read
  std::vector<KvxPolygon> polygons;
  std::vector<KvxTexCoord> texCoords;
  std::vector<KvxFrame> frames;
  bool atEnd = false;  // the file has no byte left
  int64_t fileSize = 0;  // bytes of the file last loaded

  // Reads the next token into `token` and gives its value (strtod, as a
  // float; 0 for no number and when no token is left). White space is
  // space, tab, CR and LF; '#' starts a comment that runs to the end of the
  // line. A token longer than the buffer keeps its first 1023 characters.
  float nextToken(FileChannel& file);
  // Replaces the model with the file's: 1, or 0 when the file cannot be
  // opened, does not start with "KVXA" or has a version above 1.1. A file
  // that ends early is no error: what it lacks is empty.
  int load(const char* fileName);
  // Vertices the model becomes: per frame a fan break and the corners of
  // every polygon.
  int64_t meshVertexCount() const;
  // Whether those vertices stay within both limits above.
  bool fitsMeshLimits() const;
  // Replaces the object's contents with one group per frame of unpacked
  // vertices; the caller packs them. Indices outside the model's lists read
  // as zeros. False, with the object emptied, for a model past the limits.
  bool toMesh(MeshObject& object) const;

 private:
  void clear();
};
