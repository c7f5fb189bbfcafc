// The PNG reader over libpng. There is one reader at a time: its png
// structures and its stream are globals, and opening a reader destroys the
// previous one.
#pragma once

#include <png.h>

#include <cstdint>

// Opens the reader on a file and reads the header, asking libpng for 8-bit
// grey, RGB or RGBA rows. 1 with the size, the bytes of one row and the
// channel count; 0 (and no reader left open) when the file is missing,
// damaged or of a kind that is not read.
int OpenPngReader(const char* file, int32_t* width, int32_t* height, int32_t* rowBytes,
                  int32_t* channels);

// Reads every row of the open reader into buffer (rows[i] = buffer + i × row
// bytes). 1 on success, 0 when libpng fails on the way.
int ReadPngRows(uint8_t* buffer, png_bytep* rows);

// Destroys the reader and closes its file.
void ClosePngReader();

// libpng read callback: reads from the PngStream's file; a short read is a
// libpng error.
void PngReadData(png_structp png, png_bytep data, png_size_t length);
