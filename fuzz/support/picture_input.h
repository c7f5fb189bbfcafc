// The input as a picture file read by one of RgbaImage's readers: without a
// colour key for an input of even length, with one otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/rgba_image.h"

using PictureReader = int (RgbaImage::*)(const char* file, int32_t key);

void ReadPictureInput(const char* name, PictureReader read, const uint8_t* data, size_t size);
