/*
 * Compares a file's first bytes, with the file found ignoring case, against an expected signature.
 */
#include "files/file_signature.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "files/fopen_case.h"

bool FileStartsWith(const char* fileName, const void* signature, size_t size) {
    FILE* file = fopen_case(fileName, "rb");
    if (file == nullptr) return false;
    std::vector<char> head(size);
    // A short read counts as no match; a size of zero matches any file that opens.
    const bool read = std::fread(head.data(), 1, size, file) == size;
    std::fclose(file);
    return read && std::memcmp(head.data(), signature, size) == 0;
}
