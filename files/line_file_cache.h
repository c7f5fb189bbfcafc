// Line data files: numbered lines of a small text file read and replaced by
// number, through one cache that holds one file of up to 256 lines. Naming
// another file writes the cached one back when it was changed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dyn_string.h"

class WholeFileOutput;

class LineFileCacheRecord {
public:
    static constexpr int kMaxLines = 256;
    static constexpr int kNameSize = 1024;
    static constexpr int kLineSize = 1024;

    // Makes the named file the cached one: 0.0 on success or when it is already
    // selected, 3.0 (after error 3) when it cannot be found or opened. Null
    // only writes back and empties the cache.
    double select(const char* name);

    char fileName[kNameSize];
    char lines[kMaxLines][kLineSize];
    int highestLine;
    uint8_t dirty;
    // Set when the loaded file had more lines, or longer ones, than the cache
    // holds. Such a file is kept whole, and writing it back writes the lines
    // the program changed over it, so that nothing of it is lost.
    uint8_t truncated;
    uint8_t changed[kMaxLines];       // per line, set by PUTDATALINE
    int loadedLines;                  // lines read from the file
    int lineStart[kMaxLines + 1];     // where each read line starts in it; then its end
    uint8_t lastLineUnended;          // the last line read ends with the file, not a line end
    std::vector<char> keptFile;       // the whole file, only when truncated

private:
    void writeBack();
    // Writes the kept file with the changed lines in place of their old text
    // and any line put past its end after it.
    void writeOverKeptFile(WholeFileOutput& file) const;
    bool load(const char* path);
};

extern LineFileCacheRecord LineFileCache;

// Line n (0 to 255) of the file with trailing control characters removed;
// "NO_FILE" when the file cannot be loaded, "NO_DATA" for an empty line or
// an n out of range (error 7).
DynString GETDATALINE_S(const DynString& file, double n);
// The number at the start of that line (0.0 for "NO_DATA" and "NO_FILE").
void GETDATALINE_S(const DynString& file, double n, double& value);
// Replaces line n of the file; written back when another file is named or
// the program ends.
void PUTDATALINE(const DynString& file, double n, const DynString& text);
void PUTDATALINE(const DynString& file, double n, double number);
