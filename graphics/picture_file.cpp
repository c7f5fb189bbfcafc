#include "graphics/picture_file.h"

#include "files/fopen_case.h"

FILE* OpenPictureForReading(const char* name) {
    return fopen_case(name, "rb");
}

FILE* OpenPictureForWriting(const char* name) {
    std::remove(name);
    FILE* file = fopen_case(name, "wb");
    if (file == nullptr) file = std::fopen(name, "wb");
    if (file == nullptr) std::printf("can't write to file: %s\n", name);
    return file;
}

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
