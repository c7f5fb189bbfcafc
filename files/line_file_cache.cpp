#include "files/line_file_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/error_state.h"
#include "core/hand_over_flush.h"
#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "files/file_channel.h"

LineFileCacheRecord LineFileCache = {};

namespace {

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

}  // namespace

void LineFileCacheRecord::writeBack() {
    if (fileName[0] == '\0' || !dirty) return;
    if (truncated) {
        printf("can't write back %s: it has more or longer lines than the cache holds\n", fileName);
        return;
    }
    FILE* file = OpenForWriting(fileName);
    if (!file) return;
    for (int k = 0; k <= highestLine; ++k) {
        fwrite(lines[k], 1, strlen(lines[k]), file);
        fwrite("\r\n", 1, 2, file);
    }
    fclose(file);
}

bool LineFileCacheRecord::load(const char* path) {
    FileChannel reader;
    if (!reader.openRead(path)) return false;
    char line[kLineLength + 1];
    for (int k = 0; k < kMaxLines; ++k) {
        const LineStatus status = reader.readLine(line);
        if (status == LineStatus::EndOfFile) break;
        // A line of 1,023 characters fills the reader with its CR; its LF follows.
        if (status == LineStatus::Cut &&
            !(line[kLineSize - 1] == '\r' && SkipLineFeed(reader.file)))
            truncated = 1;
        memcpy(lines[k], line, kLineSize - 1);
        lines[k][kLineSize - 1] = '\0';
        highestLine = k;
    }
    if (reader.readLine(line) != LineStatus::EndOfFile) truncated = 1;
    reader.close();
    return true;
}

double LineFileCacheRecord::select(const char* name) {
    if (name && strcmp(name, fileName) == 0) return 0.0;
    writeBack();
    memset(lines, 0, sizeof lines);
    dirty = 0;
    truncated = 0;
    highestLine = 0;
    fileName[0] = '\0';
    if (!name) return 0.0;

    // A name the cache cannot hold whole is never selected.
    if (strlen(name) >= size_t(kNameSize)) {
        SetError(kErrorFile);
        return 3.0;
    }
    strcpy(fileName, name);
    char path[BundleArchive::kPathSize];
    if (!PrimaryArchive || !PrimaryArchive->resolve(name, path, sizeof path) || !load(path)) {
        SetError(kErrorFile);
        return 3.0;
    }
    return 0.0;
}

DynString GETDATALINE_S(const DynString& file, double n) {
    const int line = TruncateToInt(n);
    if (!ValidLine(line)) {
        SetError(kErrorArgument);
        return DynString("NO_DATA");
    }
    if (LineFileCache.select(file.cStr()) != 0.0) return DynString("NO_FILE");
    DynString text(LineFileCache.lines[line]);
    text.trimTrailingControl();
    if (text.getLength() == 0) return DynString("NO_DATA");
    return text;
}

void GETDATALINE_S(const DynString& file, double n, double& value) {
    value = strtod(GETDATALINE_S(file, n).cStr(), nullptr);
}

void PUTDATALINE(const DynString& file, double n, const DynString& text) {
    const int line = TruncateToInt(n);
    if (!ValidLine(line)) {
        SetError(kErrorArgument);
        return;
    }
    LineFileCache.select(file.cStr());
    // A text longer than a line holds is cut to 1,023 characters.
    strncpy(LineFileCache.lines[line], text.cStr(), LineFileCacheRecord::kLineSize - 1);
    LineFileCache.lines[line][LineFileCacheRecord::kLineSize - 1] = '\0';
    if (line > LineFileCache.highestLine) LineFileCache.highestLine = line;
    LineFileCache.dirty = 1;
}

void PUTDATALINE(const DynString& file, double n, double number) {
    DynString text;
    text = number;
    PUTDATALINE(file, n, text);
}
