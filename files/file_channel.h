// The open-file record of the BASIC file channels, also used as a temporary
// reader by the file tests, the file copy, the INI reader and the line data
// files; and the line reader they all share.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>

// Bytes of one line read at a time; the line buffer needs one more for the
// terminator.
constexpr int kLineLength = 1024;

enum class LineStatus {
    Complete,   // a line ended by LF (its CR removed) or by the end of the file
    Cut,        // 1,024 bytes without a line end: the rest is the next line
    EndOfFile,  // no byte was left to read
};

struct FileChannel {
    FILE* file = nullptr;
    int size = 0;      // the file's length when opened for reading, else 0
    int position = 0;  // bytes consumed by reads since the open

    // Closes the record's file if one is open, opens `name` with fopen_case
    // and "rb" and measures it. True when the file is open.
    bool openRead(const char* name);
    // Closes the file, if one is open, and clears the record.
    void close();
    // Counts `count` more bytes as consumed. The count stops at the largest
    // int, which no file's size exceeds, so a read asking far past the end
    // still leaves the channel at its end.
    void advance(uint64_t count) {
        const uint64_t room = uint64_t(INT_MAX - position);
        position = count >= room ? INT_MAX : position + int(count);
    }

    // Reads one line into `line` (kLineLength + 1 bytes) in chunks of 64 bytes,
    // seeking back to just after the LF. The text ends at its first NUL.
    LineStatus readLine(char* line);
};

// Opens `name` for writing in place, as a channel opened for writing is: removes
// the old file, opens it with fopen_case and "wb", then with fopen and "wb";
// when both fail prints "can't write to file: %s\n" and returns null. (Whole
// files the runtime writes at once go through WholeFileOutput instead.)
FILE* OpenForWriting(const char* name);
