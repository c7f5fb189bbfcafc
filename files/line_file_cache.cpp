/*
 * Caches one text file as fixed-size line slots for GETDATALINE_S and PUTDATALINE. select switches
 * the cache to a file, writing back the previous one when it is dirty, and load fills the slots
 * and records the byte offset where each line starts. When the file has more lines than the slots
 * hold, or a line longer than a slot, truncated is set and the whole file is kept in keptFile.
 * writeBack then copies unchanged lines from those bytes and takes changed ones from the slots.
 * The cache is written back at exit and at a hand-over by selecting no file.
 */
#include "files/line_file_cache.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error_state.h"
#include "core/hand_over_flush.h"
#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "files/file_channel.h"
#include "files/whole_file_output.h"

LineFileCacheRecord LineFileCache = {};

namespace {

// Selecting null writes back and empties the cache without loading anything.
void WriteBackAtExit() { LineFileCache.select(nullptr); }

struct LineFileCacheAtExit {
    LineFileCacheAtExit() {
        atexit(WriteBackAtExit);
        AddHandOverFlush(WriteBackAtExit);
    }
} RegisterLineFileCacheAtExit;

// Consumes an LF when it is the next byte.
bool SkipLineFeed(FILE* file) {
    const int c = fgetc(file);
    if (c == '\n') return true;
    if (c != EOF) ungetc(c, file);
    return false;
}

bool ValidLine(int n) { return n >= 0 && n < LineFileCacheRecord::kMaxLines; }

// Every line written from a slot ends with CR LF, whatever ending the file had.
void WriteLine(WholeFileOutput& file, const char* text) {
    file.write(text, strlen(text));
    file.write("\r\n", 2);
}

// Whether the last of the file's `size` bytes is an LF; the position is kept.
bool EndsWithLineFeed(FILE* file, int size) {
    const long position = ftell(file);
    // A size of zero seeks to -1, which fails and gives false.
    const bool lineFeed = fseek(file, long(size) - 1, SEEK_SET) == 0 && fgetc(file) == '\n';
    fseek(file, position, SEEK_SET);
    return lineFeed;
}

// Reads the whole file into `bytes`; what cannot be read stays out.
void KeepWholeFile(FileChannel& reader, std::vector<char>& bytes) {
    // A short read shrinks the vector to the bytes actually read.
    bytes.resize(size_t(reader.size));
    fseek(reader.file, 0, SEEK_SET);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), reader.file));
}

}  // namespace

void LineFileCacheRecord::writeBack() {
    if (fileName[0] == '\0' || !dirty) return;
    WholeFileOutput file(fileName);
    if (truncated) {
        writeOverKeptFile(file);
    } else {
        for (int k = 0; k <= highestLine; ++k) WriteLine(file, lines[k]);
    }
    file.finish();
}

// A cut piece of a long line is followed by the rest of that line, which
// reads as the next line: only a line that ends with the file needs a line
// end before anything written after it.
void LineFileCacheRecord::writeOverKeptFile(WholeFileOutput& file) const {
    // Both ends are clamped to keptFile's size, so INT_MAX stands for the end of the kept bytes
    // and a range past it writes nothing.
    const auto writeKept = [&](int from, int to) {
        const size_t size = keptFile.size();
        const size_t start = size_t(from) < size ? size_t(from) : size;
        const size_t end = size_t(to) < size ? size_t(to) : size;
        if (end > start) file.write(keptFile.data() + start, end - start);
    };
    // last covers both the loaded lines and any line written beyond them.
    const int last = highestLine > loadedLines - 1 ? highestLine : loadedLines - 1;
    bool open = false;
    for (int k = 0; k <= last; ++k) {
        if (k < loadedLines && !changed[k]) {
            // The copied bytes run from this line's start to the next line's start, so they
            // include its own line end, or only the first piece of a cut line.
            writeKept(lineStart[k], lineStart[k + 1]);
            open = k == loadedLines - 1 && lastLineUnended;
            continue;
        }
        if (open) file.write("\r\n", 2);
        open = false;
        WriteLine(file, lines[k]);
    }
    // The bytes after the last loaded line (the lines beyond kMaxLines) follow unchanged.
    writeKept(lineStart[loadedLines], INT_MAX);
}

bool LineFileCacheRecord::load(const char* path) {
    FileChannel reader;
    if (!reader.openRead(path)) return false;
    char line[kLineLength + 1];
    LineStatus lastStatus = LineStatus::EndOfFile;
    for (int k = 0; k < kMaxLines; ++k) {
        // The offset is taken before each read, so lineStart[k] is the first byte of line k.
        lineStart[k] = reader.position;
        const LineStatus status = reader.readLine(line);
        if (status == LineStatus::EndOfFile) break;
        lastStatus = status;
        // A line of 1,023 characters fills the reader with its CR; its LF follows.
        if (status == LineStatus::Cut) {
            // A cut line whose slot ends in CR and whose next byte is LF was whole: the LF is
            // consumed and the position moved past it. Any other cut line is longer than a slot.
            if (line[kLineSize - 1] == '\r' && SkipLineFeed(reader.file))
                reader.advance(1);
            else
                truncated = 1;
        }
        // A fixed kLineSize-1 bytes are copied whatever the line's length; the text still ends at
        // its own NUL, and forcing the last byte to NUL drops the CR of a cut line.
        memcpy(lines[k], line, kLineSize - 1);
        lines[k][kLineSize - 1] = '\0';
        highestLine = k;
        loadedLines = k + 1;
    }
    lineStart[loadedLines] = reader.position;
    // Set only when the last line was read whole up to the file's end and the file's final byte is
    // not LF.
    lastLineUnended = lastStatus == LineStatus::Complete && reader.position == reader.size &&
                      !EndsWithLineFeed(reader.file, reader.size);
    // Another line beyond kMaxLines means the slots do not hold the whole file.
    if (reader.readLine(line) != LineStatus::EndOfFile) truncated = 1;
    if (truncated) KeepWholeFile(reader, keptFile);
    reader.close();
    return true;
}

double LineFileCacheRecord::select(const char* name) {
    // Selecting the file already selected keeps the cache, its changes included.
    if (name && strcmp(name, fileName) == 0) return 0.0;
    writeBack();
    memset(lines, 0, sizeof lines);
    dirty = 0;
    truncated = 0;
    memset(changed, 0, sizeof changed);
    loadedLines = 0;
    lineStart[0] = 0;
    lastLineUnended = 0;
    // Swapping with an empty vector frees keptFile's storage, which clear alone need not release.
    std::vector<char>().swap(keptFile);
    highestLine = 0;
    fileName[0] = '\0';
    if (!name) return 0.0;

    // A name the cache cannot hold whole is never selected.
    if (strlen(name) >= size_t(kNameSize)) {
        SetError(kErrorFile);
        return 3.0;
    }
    // The name is kept even when loading fails, so the file stays selected with empty slots and
    // later changes are written under that name.
    strcpy(fileName, name);
    char path[BundleArchive::kPathSize];
    // Any nonzero result makes GETDATALINE_S return "NO_FILE".
    if (!PrimaryArchive || !PrimaryArchive->resolve(name, path, sizeof path) || !load(path)) {
        SetError(kErrorFile);
        return 3.0;
    }
    return 0.0;
}

DynString GETDATALINE_S(const DynString& file, double n) {
    const int line = TruncateToInt(n);
    // Line numbers count from 0.
    if (!ValidLine(line)) {
        SetError(kErrorArgument);
        return DynString("NO_DATA");
    }
    if (LineFileCache.select(file.cStr()) != 0.0) return DynString("NO_FILE");
    // A missing or empty line reads as "NO_DATA".
    DynString text(LineFileCache.lines[line]);
    text.trimTrailingControl();
    if (text.getLength() == 0) return DynString("NO_DATA");
    return text;
}

void GETDATALINE_S(const DynString& file, double n, double& value) {
    // Text that is not a number, "NO_DATA" and "NO_FILE" included, gives 0, since strtod converts
    // nothing.
    value = strtod(GETDATALINE_S(file, n).cStr(), nullptr);
}

void PUTDATALINE(const DynString& file, double n, const DynString& text) {
    const int line = TruncateToInt(n);
    if (!ValidLine(line)) {
        SetError(kErrorArgument);
        return;
    }
    // The result is ignored: a file that cannot be loaded, but whose name fits, stays selected, so
    // the write still goes to it.
    LineFileCache.select(file.cStr());
    // A text longer than a line holds is cut to 1,023 characters.
    strncpy(LineFileCache.lines[line], text.cStr(), LineFileCacheRecord::kLineSize - 1);
    LineFileCache.lines[line][LineFileCacheRecord::kLineSize - 1] = '\0';
    // highestLine grows to cover this line, so writeBack writes every line up to it.
    if (line > LineFileCache.highestLine) LineFileCache.highestLine = line;
    // changed makes a truncated file's write-back take this line from its slot rather than from
    // the kept bytes.
    LineFileCache.changed[line] = 1;
    LineFileCache.dirty = 1;
}

void PUTDATALINE(const DynString& file, double n, double number) {
    DynString text;
    // The number is turned into text by DynString's assignment from double.
    text = number;
    PUTDATALINE(file, n, text);
}
