/*
 * Reads a whole file in binary mode into a string, empty when unreadable.
 */
#include "fuzz/support/file_bytes.h"

#include <fstream>
#include <iterator>

std::string FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
