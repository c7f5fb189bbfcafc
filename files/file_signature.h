// Telling a file's kind by the bytes it starts with.
#pragma once

#include <cstddef>

// Whether the file (found ignoring case) starts with the `size` bytes of
// `signature`; false when it cannot be opened or is shorter.
bool FileStartsWith(const char* fileName, const void* signature, size_t size);
