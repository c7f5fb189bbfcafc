/*
 * Writes the input as scratch file `name`, then reads it by its full path with `read`; the image
 * is then discarded.
 */
#include "fuzz/support/picture_input.h"

#include <string>

#include "fuzz/support/scratch_files.h"

void ReadPictureInput(const char* name, PictureReader read, const uint8_t* data, size_t size) {
    EnterScratchFolder();
    const std::string path = WriteScratchFile(name, data, size);
    RgbaImage image;
    (image.*read)(path.c_str(), size % 2 == 0 ? -1 : 0xFF00FF);
}
