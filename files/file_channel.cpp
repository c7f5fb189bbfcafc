/*
 * Implements the FileChannel record. openRead measures the file by seeking to its end. readLine
 * reads in 64-byte chunks and seeks back over whatever followed the line's LF, so the next call
 * starts on the next line, and position counts every byte consumed.
 */
#include "files/file_channel.h"

#include <climits>
#include <cstring>

#include "files/fopen_case.h"

namespace {

constexpr int kChunk = 64;

}  // namespace

bool FileChannel::openRead(const char* name) {
    close();
    file = fopen_case(name, "rb");
    if (!file) return false;
    if (fseek(file, 0, SEEK_END) == 0) {
        const long length = ftell(file);
        // ftell's result is held to 0 through INT_MAX; if the seek to the end fails, size stays 0
        // from close.
        size = length <= 0 ? 0 : length >= INT_MAX ? INT_MAX : int(length);
    }
    fseek(file, 0, SEEK_SET);
    return true;
}

void FileChannel::close() {
    if (file) fclose(file);
    file = nullptr;
    size = 0;
    position = 0;
}

LineStatus FileChannel::readLine(char* line) {
    memset(line, 0, kLineLength + 1);
    int total = 0;
    while (total < kLineLength) {
        const int ask = kLineLength - total < kChunk ? kLineLength - total : kChunk;
        const int got = int(fread(line + total, 1, size_t(ask), file));
        advance(uint64_t(got));
        // No byte at all is the end of the file; after some bytes, the end of the
        // last line.
        if (got == 0) return total == 0 ? LineStatus::EndOfFile : LineStatus::Complete;
        int end = got;
        const char* lf = static_cast<const char*>(memchr(line + total, '\n', size_t(got)));
        if (lf) {
            end = int(lf - (line + total));
            // For example, 64 bytes read with the LF at offset 10 leave 53 bytes after it, which
            // are sought back and taken off position.
            const int after = got - end - 1;
            if (after > 0) {
                fseek(file, -after, SEEK_CUR);
                position -= after;
            }
        }
        // A chunk shorter than asked means the file ended inside it, so the text so far is the
        // last line.
        if (lf || got < ask) {
            const int length = total + end;
            line[length] = '\0';
            // Only a CR just before the line end is removed.
            if (length > 0 && line[length - 1] == '\r') line[length - 1] = '\0';
            // Bytes read past the line end must not show in the text.
            memset(line + length, 0, size_t(kLineLength + 1 - length));
            return LineStatus::Complete;
        }
        total += got;
    }
    return LineStatus::Cut;
}

FILE* OpenForWriting(const char* name) {
    remove(name);
    FILE* file = fopen_case(name, "wb");
    if (!file) file = fopen(name, "wb");
    if (!file) printf("can't write to file: %s\n", name);
    return file;
}
