// Opening files whose names may differ in letter case from the names on the
// SD card: the exact name first, then a directory entry equal to the
// file-name part ignoring case. Directory names must match exactly.
#pragma once

#include <cstdio>
#include <string>

// Opens `name` with `mode` as fopen does; when the exact name cannot be read,
// looks for an entry of its directory whose name differs only in case.
// Returns the open stream, or null. Reports each step on the standard output.
FILE* fopen_case(const char* name, const char* mode);

// The path of the file `name` stands for under the same matching: `name`
// itself when an entry of that exact name exists, else the path of the first
// entry of its directory whose name differs only in case, else `name`.
// Reports nothing.
std::string MatchCase(const char* name);
