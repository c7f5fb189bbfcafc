// The PNG writer over libpng.
#pragma once

#include <png.h>

#include <cstdint>

// Writes an 8-bit RGBA PNG of width × height pixels handed over as B, G, R, A
// bytes, rows top first. 1 on success; 0 (with no file left behind) when the
// file cannot be opened or any write fails.
int SavePng(const char* file, const uint8_t* pixels, int32_t width, int32_t height);

// libpng write callbacks: write to the PngStream's file (a short write is a
// libpng error); flushing does nothing.
void PngWriteData(png_structp png, png_bytep data, png_size_t length);
void PngFlushData(png_structp png);
