/*
 * Tells an open file's length by seeking to its end, then restores the position.
 */
#include "graphics/picture_file.h"

long PictureFileSize(FILE* file) {
    long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    if (std::fseek(file, position, SEEK_SET) != 0) return -1;
    return size;
}
