// The PNG reader on any bytes, with and without a colour key.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/scratch_files.h"
#include "graphics/rgba_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    const std::string path = WriteScratchFile("picture.png", data, size);
    RgbaImage image;
    image.readPng(path.c_str(), size % 2 == 0 ? -1 : 0xFF00FF);
    return 0;
}
