// The eight BASIC file channels: opening, closing, and reads and writes of
// bytes, words, longs, doubles, raw text and CR LF lines. Integers are
// little-endian; a double is stored as its sign-and-exponent word first, then
// its low word. A failed read or write ends the program with error 3, a
// channel number outside 0 to 7 with error 7.
#pragma once

#include "core/dyn_string.h"
#include "files/file_channel.h"

constexpr int kChannelCount = 8;
extern FileChannel FileChannelTable[kChannelCount];

// Closes channels 7 down to 0.
void CloseAllChannels();

double OPENFILE(double channel, const DynString& file, double mode);
void CLOSEFILE(double channel);
void WRITEBYTE(double channel, double value);
void WRITEWORD(double channel, double value);
void WRITELONG(double channel, double value);
void WRITEDOUBLE(double channel, double value);
void WRITESTRING(double channel, const DynString& text);
void WRITELINE(double channel, const DynString& text);
void WRITELINE(double channel, double number);
void READBYTE(double channel, double& value);
void READWORD(double channel, double& value);
void READLONG(double channel, double& value);
void READDOUBLE(double channel, double& value);
void READSTRING(double channel, DynString& text, double count);
void READLINE(double channel, DynString& text);
void READNUMBER(double channel, double& value);
double ENDOFFILE(double channel);
