#include "graphics/picture_file.h"

bool FinishPictureFile(FILE* file, const char* name, bool written) {
    bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    std::remove(name);
    return false;
}

long PictureFileSize(FILE* file) {
    long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(file);
    if (std::fseek(file, position, SEEK_SET) != 0) return -1;
    return size;
}
