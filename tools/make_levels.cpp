// Turns the level maps, drawn as text grids, into the game's level files
// "7k1.lvl".."7k8.lvl": 13 x 10 bytes, row by row, 255 for an empty cell and
// 0..5 for the tile kinds.
// Usage: make_levels <folder of 7k1.txt..7k8.txt> <output folder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/content/binary_file.h"

namespace {

constexpr int kColumns = 13, kRows = 10;
// Map characters and the bytes they stand for; see the legend in the sources.
constexpr char kLegend[] = "BSGfHD";

bool convert(const std::string& source, const std::string& target) {
  std::ifstream in(source);
  if (!in) {
    fprintf(stderr, "%s: cannot open\n", source.c_str());
    return false;
  }
  std::vector<unsigned char> bytes;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    if (line.size() != size_t(kColumns) || int(bytes.size()) >= kColumns * kRows) {
      fprintf(stderr, "%s:%d: expected %d rows of %d cells\n", source.c_str(), lineNo, kRows, kColumns);
      return false;
    }
    for (char c : line) {
      const char* kind = c == '.' ? nullptr : strchr(kLegend, c);
      if (c != '.' && (!kind || c == '\0')) {
        fprintf(stderr, "%s:%d: unknown cell '%c'\n", source.c_str(), lineNo, c);
        return false;
      }
      bytes.push_back(kind ? static_cast<unsigned char>(kind - kLegend) : 255);
    }
  }
  if (int(bytes.size()) != kColumns * kRows) {
    fprintf(stderr, "%s: expected %d rows of %d cells\n", source.c_str(), kRows, kColumns);
    return false;
  }
  return writeBinaryFile(target, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_levels <level source folder> <output folder>\n");
    return 2;
  }
  bool ok = true;
  for (int level = 1; level <= 8; ++level) {
    const std::string name = "7k" + std::to_string(level);
    ok = convert(std::string(argv[1]) + "/" + name + ".txt", std::string(argv[2]) + "/" + name + ".lvl") && ok;
  }
  return ok ? 0 : 1;
}
