// The BMP reader behind RgbaImage::readBmp, telling why a file was not read.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/rgba_image.h"

enum class BmpOutcome {
    Read,        // the picture is in the image
    NotBmp,      // the file does not start as a BMP file does
    Damaged,     // a BMP file whose header or data cannot be taken
    Unreadable,  // the file could not be opened or read
};

// Reads a BMP file into the image as RgbaImage::readBmp does. When it is not
// read, `cause` says why in a few words (for an unreadable file the system's
// reason) and the image is left empty.
BmpOutcome ReadBmpPicture(RgbaImage& image, const char* file, int32_t key, std::string& cause);
