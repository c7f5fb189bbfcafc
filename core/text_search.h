// Finding every occurrence of a byte text in another in one pass.
#pragma once

#include <cstdint>
#include <vector>

// The positions of the occurrences of `find` (findLength bytes, at least one)
// in `text` (length bytes), from left to right without overlaps: the search
// goes on right after each occurrence found. Time grows with length +
// findLength, whatever the bytes.
std::vector<uint32_t> FindEachOccurrence(const char* text, uint32_t length, const char* find, uint32_t findLength);
