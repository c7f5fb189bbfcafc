// Writes the default high-score table "7k_pa.lvl" that the game ships with:
// three records of a 16-bit level, a 10-byte name and a 16-bit score, all
// little-endian, best first. Names are cut to 10 characters and padded with
// dots, as the game stores them.
// Usage: make_high_scores <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/binary_file.h"

namespace {

struct Entry {
  unsigned level;
  std::string name;
  unsigned score;
};

const Entry kDefaults[3] = {{1, "Tavik", 350}, {1, "Oryn", 315}, {1, "Brema", 290}};

void putWord(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8 & 0xFF));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_high_scores <output folder>\n");
    return 2;
  }
  std::vector<unsigned char> bytes;
  for (const Entry& e : kDefaults) {
    putWord(bytes, e.level);
    const std::string name = (e.name + std::string(10, '.')).substr(0, 10);
    bytes.insert(bytes.end(), name.begin(), name.end());
    putWord(bytes, e.score);
  }
  const std::string path = std::string(argv[1]) + "/7k_pa.lvl";
  return writeBinaryFile(path, bytes) ? 0 : 1;
}
