/*
 * Implements the BASIC file commands over a fixed table of eight FileChannel records. Each command
 * maps its channel number to a table entry through Channel, and OpenFile checks that the entry
 * holds a file; Read and Write move the bytes and report failure through FailOnFile with a line
 * naming the file. Openings runs parallel to the table, keeping the name and open error of each
 * channel's last OPENFILE until CLOSEFILE clears the name. Hooks set while this file's static
 * objects are constructed close every channel at exit and before a hand-over.
 */
#include "files/channel_commands.h"

#include <errno.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/error_state.h"
#include "core/hand_over_flush.h"
#include "core/number_conversion.h"
#include "files/fopen_case.h"

FileChannel FileChannelTable[kChannelCount];

void CloseAllChannels() {
    // Highest channel first; a channel without a file is only cleared.
    for (int k = kChannelCount - 1; k >= 0; --k) FileChannelTable[k].close();
}

namespace {

// Channels are closed at exit, and before a hand-over to another program
// (which runs no at-exit handler).
struct ChannelsAtExit {
    ChannelsAtExit() {
        atexit(CloseAllChannels);
        AddHandOverFlush(CloseAllChannels);
    }
} RegisterChannelsAtExit;

// The file each channel was last asked to open, kept for the line that names
// it when a read or write on the channel ends the program.
struct ChannelOpening {
    std::string name;  // empty when the channel was never opened or is closed
    int openError = 0;  // errno of an open that failed, else 0
};
ChannelOpening Openings[kChannelCount];

// Valid only for entries of FileChannelTable, giving 0 to 7.
int IndexOf(const FileChannel* channel) { return int(channel - FileChannelTable); }

// Ends the program with error 3 on a channel: "while reading <file>: <reason>",
// or, for a channel never opened, what the command found.
void FailOnFile(const FileChannel* channel, const char* command, bool writing, const char* reason) {
    char doing[768];
    const std::string& name = Openings[IndexOf(channel)].name;
    // An empty name means OPENFILE never ran on the channel or CLOSEFILE has run since, so no file
    // can be named.
    if (name.empty()) {
        snprintf(doing, sizeof doing, "in %s: channel %d is not open", command, IndexOf(channel));
    } else {
        snprintf(doing, sizeof doing, "while %s %s: %s", writing ? "writing" : "reading", name.c_str(), reason);
    }
    FailWithError(kErrorFile, doing);
}

// The reason a read or write on the channel's file failed.
const char* FailureReason(const FileChannel* channel, bool writing, char* text, size_t size) {
    // A stream error, or any failed write, takes its cause from errno; a read that failed without
    // a stream error ran out of file, told with the size measured at open.
    if (ferror(channel->file) || writing) return strerror(errno);
    snprintf(text, size, "the file ends after %d bytes", channel->size);
    return text;
}

void FailTransfer(const FileChannel* channel, const char* command, bool writing) {
    char text[64];
    FailOnFile(channel, command, writing, FailureReason(channel, writing, text, sizeof text));
}

// The channel a BASIC number names, or null after error 7.
FileChannel* Channel(double number, const char* command) {
    // The negated range test also rejects NaN; 7.9 passes and truncates to channel 7.
    if (!(number >= 0 && number < kChannelCount)) {
        char doing[96];
        snprintf(doing, sizeof doing, "in %s: channel %g is not 0 to 7", command, number);
        FailWithError(kErrorArgument, doing);
        return nullptr;
    }
    return &FileChannelTable[int(number)];
}

// The channel's open file, or null after the error that ends the program.
FILE* OpenFile(FileChannel* channel, const char* command, bool writing) {
    if (!channel) return nullptr;
    // A channel whose OPENFILE failed is reported with that file's name and that open's errno; a
    // channel never opened has an empty name and gets the not-open line.
    if (!channel->file) FailOnFile(channel, command, writing, strerror(Openings[IndexOf(channel)].openError));
    return channel->file;
}

void Write(double number, const void* bytes, size_t count, const char* command) {
    FileChannel* channel = Channel(number, command);
    FILE* file = OpenFile(channel, command, true);
    if (file && fwrite(bytes, 1, count, file) != count) FailTransfer(channel, command, true);
}

void WriteUnsigned(double number, double value, int bytes, const char* command) {
    const uint32_t v = TruncateToUnsigned(value);
    // Least significant byte first, and only the first `bytes` of them are written, so WRITEWORD
    // of 0x1234 writes 0x34 then 0x12.
    const uint8_t le[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Write(number, le, size_t(bytes), command);
}

// Reads `count` bytes; false after the error that ends the program.
bool Read(double number, void* bytes, size_t count, const char* command) {
    FileChannel* channel = Channel(number, command);
    FILE* file = OpenFile(channel, command, false);
    if (!file) return false;
    // The whole request is counted before reading, whether or not the bytes arrive.
    channel->advance(count);
    if (fread(bytes, 1, count, file) == count) return true;
    FailTransfer(channel, command, false);
    return false;
}

bool ReadUnsigned(double number, int bytes, double& value, const char* command) {
    // Zeroed so that a 1- or 2-byte read leaves the high bytes 0; the cast on the top byte keeps
    // its shift out of the sign bit of int.
    uint8_t le[4] = {};
    if (!Read(number, le, size_t(bytes), command)) return false;
    value = double(le[0] | le[1] << 8 | le[2] << 16 | uint32_t(le[3]) << 24);
    return true;
}

}  // namespace

double OPENFILE(double number, const DynString& file, double mode) {
    FileChannel* channel = Channel(number, "OPENFILE");
    if (!channel) return 0.0;
    // Any nonzero mode opens for reading; 0 closes the channel and opens it for writing.
    if (mode != 0) {
        channel->openRead(file.cStr());
    } else {
        channel->close();
        channel->file = OpenForWriting(file.cStr());
    }
    ChannelOpening& opening = Openings[IndexOf(channel)];
    // Name and error are kept even when the open fails, so a later read or write names the file
    // and that error.
    opening.openError = channel->file ? 0 : errno;
    opening.name = file.cStr();
    return channel->file ? 1.0 : 0.0;
}

void CLOSEFILE(double number) {
    if (FileChannel* channel = Channel(number, "CLOSEFILE")) {
        channel->close();
        // With the name cleared, later reads and writes report the channel as not open.
        Openings[IndexOf(channel)].name.clear();
    }
}

void WRITEBYTE(double channel, double value) { WriteUnsigned(channel, value, 1, "WRITEBYTE"); }
void WRITEWORD(double channel, double value) { WriteUnsigned(channel, value, 2, "WRITEWORD"); }
void WRITELONG(double channel, double value) { WriteUnsigned(channel, value, 4, "WRITELONG"); }

void WRITEDOUBLE(double channel, double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    // The high word, holding sign and exponent, goes first, each word least significant byte
    // first: 1.0, bits 0x3FF0000000000000, is written 00 00 F0 3F 00 00 00 00.
    const uint32_t high = uint32_t(bits >> 32);
    const uint32_t low = uint32_t(bits);
    const uint8_t bytes[8] = {uint8_t(high),       uint8_t(high >> 8), uint8_t(high >> 16),
                              uint8_t(high >> 24), uint8_t(low),       uint8_t(low >> 8),
                              uint8_t(low >> 16),  uint8_t(low >> 24)};
    Write(channel, bytes, sizeof bytes, "WRITEDOUBLE");
}

void WRITESTRING(double channel, const DynString& text) {
    Write(channel, text.cStr(), text.getLength(), "WRITESTRING");
}

void WRITELINE(double channel, const DynString& text) {
    DynString line(text);
    // CR LF goes onto a copy, leaving the caller's text unchanged.
    line += "\r\n";
    Write(channel, line.cStr(), line.getLength(), "WRITELINE");
}

void WRITELINE(double channel, double number) { WRITELINE(channel, DynString(number)); }

void READBYTE(double channel, double& value) { ReadUnsigned(channel, 1, value, "READBYTE"); }
void READWORD(double channel, double& value) { ReadUnsigned(channel, 2, value, "READWORD"); }
void READLONG(double channel, double& value) { ReadUnsigned(channel, 4, value, "READLONG"); }

void READDOUBLE(double channel, double& value) {
    uint8_t b[8];
    if (!Read(channel, b, sizeof b, "READDOUBLE")) return;
    // The first four bytes form the high word, as WRITEDOUBLE wrote them.
    const uint64_t high = b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
    const uint64_t low = b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24;
    const uint64_t bits = high << 32 | low;
    memcpy(&value, &bits, sizeof value);
}

void READSTRING(double number, DynString& text, double count) {
    const uint32_t n = TruncateToUnsigned(count);
    // A count of 0 returns the empty text without checking the channel number.
    if (n == 0) {
        text = "";
        return;
    }
    FileChannel* channel = Channel(number, "READSTRING");
    if (!OpenFile(channel, "READSTRING", false)) return;
    // A count past the file's end fails before anything is allocated.
    const int64_t left = int64_t(channel->size) - channel->position;
    if (int64_t(n) > left) {
        channel->advance(n);
        FailTransfer(channel, "READSTRING", false);
        return;
    }
    char* bytes = text.buffer(n);
    if (text.capacity <= n) return;  // the string reported the failed allocation
    // Zeroing n + 1 bytes keeps the terminator in place even when fread writes fewer.
    memset(bytes, 0, size_t(n) + 1);
    channel->advance(n);
    const bool complete = fread(bytes, 1, n, channel->file) == n;
    text.recountLength();
    if (!complete) FailTransfer(channel, "READSTRING", false);
}

void READLINE(double number, DynString& text) {
    FileChannel* channel = Channel(number, "READLINE");
    if (!channel) return;
    // The buffer is zeroed before the open-file check, so a failed check leaves no text in it.
    char* line = text.buffer(kLineLength);
    if (text.capacity <= uint32_t(kLineLength)) return;
    memset(line, 0, kLineLength + 1);
    text.recountLength();
    if (!OpenFile(channel, "READLINE", false)) return;
    // A Cut line is returned as its first 1,024 bytes with no error; only a read that found no
    // byte fails.
    if (channel->readLine(line) == LineStatus::EndOfFile) FailTransfer(channel, "READLINE", false);
    text.recountLength();
}

void READNUMBER(double channel, double& value) {
    DynString line;
    READLINE(channel, line);
    // strtod gives 0.0 when the line starts with no number.
    value = strtod(line.cStr(), nullptr);
}

double ENDOFFILE(double number) {
    FileChannel* channel = Channel(number, "ENDOFFILE");
    // An invalid channel number counts as at the end.
    if (!channel) return 1.0;
    // A channel never opened, or opened for writing, has size 0 and reports the end at once.
    return uint32_t(channel->position) >= uint32_t(channel->size) ? 1.0 : 0.0;
}
