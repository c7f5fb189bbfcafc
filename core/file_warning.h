// Warnings about data files that were read but look damaged, or could not be
// read: one line on the standard error stream, "<program>: <file>: <text>".
#pragma once

#include <string>

void WarnAboutFile(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The system's reason for the last failed call (errno), or `otherwise` when
// it left none.
std::string SystemCause(const char* otherwise);
