// The PNG writer over libpng.
#pragma once

#include <cstdint>

// Writes an 8-bit RGBA PNG of width × height pixels handed over as B, G, R, A
// bytes, rows top first. 1 on success; 0 when the file cannot be made or any
// write fails, the old file then left as it was.
int SavePng(const char* file, const uint8_t* pixels, int32_t width, int32_t height);
