/*
 * Implements the file tests and the copy over a FileChannel opened for reading; the copy writes
 * through WholeFileOutput, calls giveUp when a block cannot be read, and ends with finish.
 */
#include "files/file_commands.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "core/file_warning.h"
#include "files/file_channel.h"
#include "files/whole_file_output.h"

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
    WholeFileOutput out(dest.cStr());
    constexpr size_t kBlock = 4096;
    char block[kBlock];
    // Only the length measured when the source opened is copied.
    size_t left = size_t(unsigned(reader.size));
    while (left > 0 && out.good()) {
        const size_t count = left < kBlock ? left : kBlock;
        // errno is cleared so that a value left by an earlier call is not taken as this read's
        // cause.
        errno = 0;
        if (fread(block, 1, count, reader.file) == count) {
            out.write(block, count);
        } else {
            out.giveUp(std::string("cannot read ") + source.cStr() + ": " + SystemCause("it became shorter"));
        }
        left -= count;
    }
    reader.close();
    out.finish();
}
