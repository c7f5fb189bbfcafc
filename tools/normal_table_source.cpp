// Turns a text list of unit normals (one "x y z" per line, lines starting with
// '#' are comments) into the C++ source of the scene's normal table.
//
//   normal_table_source normals.txt > scene3d/normal_table.cpp
//
// Reports a clear error and writes nothing usable when the list does not hold
// exactly the expected number of well-formed entries.
#include <cstdio>
#include <cstring>

namespace {

constexpr int kEntries = 162;

bool IsComment(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == '#' || *line == '\n' || *line == '\r' || *line == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s normals.txt\n", argv[0]);
    return 2;
  }
  FILE* in = std::fopen(argv[1], "r");
  if (!in) {
    std::fprintf(stderr, "can't open %s\n", argv[1]);
    return 1;
  }
  float table[kEntries][3];
  int count = 0;
  char line[256];
  int lineNumber = 0;
  while (std::fgets(line, sizeof line, in)) {
    ++lineNumber;
    if (IsComment(line)) continue;
    float x, y, z;
    if (std::sscanf(line, "%f %f %f", &x, &y, &z) != 3 || count == kEntries) {
      std::fprintf(stderr, "%s:%d: expected entry %d as \"x y z\"\n", argv[1], lineNumber, count);
      std::fclose(in);
      return 1;
    }
    table[count][0] = x;
    table[count][1] = y;
    table[count][2] = z;
    ++count;
  }
  std::fclose(in);
  if (count != kEntries) {
    std::fprintf(stderr, "%s: %d entries, expected %d\n", argv[1], count, kEntries);
    return 1;
  }

  std::printf("// The 162 precomputed unit normals of the MD2 model format, in the format's\n");
  std::printf("// own order. Written by tools/normal_table_source; do not edit by hand.\n");
  std::printf("#include \"scene3d/normal_table.h\"\n\n");
  std::printf("const float NormalTable[NormalTableSize][3] = {\n");
  for (int i = 0; i < kEntries; ++i)
    std::printf("    {%.6ff, %.6ff, %.6ff},\n", table[i][0], table[i][1], table[i][2]);
  std::printf("};\n");
  return 0;
}
