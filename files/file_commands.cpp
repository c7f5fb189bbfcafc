#include "files/file_commands.h"

#include <cstdio>

#include "files/file_channel.h"

double FILEEXISTS(const DynString& file) {
    FileChannel reader;
    const bool open = reader.openRead(file.cStr());
    reader.close();
    return open ? 1.0 : 0.0;
}

double FILESIZE(const DynString& file) {
    FileChannel reader;
    if (!reader.openRead(file.cStr())) return 0.0;
    const double size = double(unsigned(reader.size));
    reader.close();
    return size;
}

void COPYFILE(const DynString& source, const DynString& dest) {
    FileChannel reader;
    if (!reader.openRead(source.cStr())) return;
    FILE* out = OpenForWriting(dest.cStr());
    if (!out) {
        reader.close();
        return;
    }
    constexpr size_t kBlock = 4096;
    char block[kBlock];
    size_t left = size_t(unsigned(reader.size));
    bool failed = false;
    while (left > 0 && !failed) {
        const size_t count = left < kBlock ? left : kBlock;
        failed =
            fread(block, 1, count, reader.file) != count || fwrite(block, 1, count, out) != count;
        left -= count;
    }
    reader.close();
    if (fclose(out) != 0) failed = true;
    if (failed) remove(dest.cStr());
}
