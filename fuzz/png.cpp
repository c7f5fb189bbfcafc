// The PNG reader on any bytes, with and without a colour key.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadPictureInput("picture.png", &RgbaImage::readPng, data, size);
    return 0;
}
