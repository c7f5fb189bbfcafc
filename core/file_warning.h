// Warnings about data files that were read but look damaged, or could not be
// read: one line on the standard error stream, "<program>: <file>: <text>".
#pragma once

void WarnAboutFile(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
