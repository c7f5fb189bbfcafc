// Warnings about data files that were read but look damaged, or could not be
// read: one line on the standard error stream, "<program>: <file>: <text>".
#pragma once

#include <string>

void WarnAboutFile(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where the warning lines go instead of the standard error stream: each
// whole line, without its newline. nullptr sends them back to the standard
// error stream. A program that reads the same damaged files over and over
// (a fuzz target) keeps its terminal free of them this way.
using FileWarningSink = void (*)(const std::string& line);
void SetFileWarningSink(FileWarningSink sink);

// The system's reason for the last failed call (errno), or `otherwise` when
// it left none.
std::string SystemCause(const char* otherwise);
