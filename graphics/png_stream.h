// PngStream: the file behind libpng's I/O pointer, for the PNG reader and
// writer.
#pragma once

#include <cstdio>

struct PngStream {
    FILE* file = nullptr;
    long size = 0;      // file size in bytes (reading)
    long consumed = 0;  // bytes handed to libpng so far (reading)
};
