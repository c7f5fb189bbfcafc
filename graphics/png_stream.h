// PngStream: the file behind libpng's I/O pointer while the PNG reader reads
// it (the writer writes through a whole-file output instead).
#pragma once

#include <cstdio>

struct PngStream {
    FILE* file = nullptr;
    long size = 0;      // file size in bytes (reading)
    long consumed = 0;  // bytes handed to libpng so far (reading)
};
