#pragma once
// Whole binary files written by the content tools.
#include <string>
#include <vector>

// Writes `bytes` as the whole file; false with a message on stderr when it
// cannot be written.
bool writeBinaryFile(const std::string& path, const std::vector<unsigned char>& bytes);
