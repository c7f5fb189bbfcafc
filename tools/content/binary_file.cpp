/*
 * Writes a byte vector as a whole file, and reports any open, write or close failure on stderr.
 */
#include "tools/content/binary_file.h"

#include <cstdio>

bool writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && fclose(f) != 0) ok = false;
  if (!ok) fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}
