// Opening files whose names may differ in letter case from the names on the
// SD card: the exact name first, then a directory entry equal to the
// file-name part ignoring case. Directory names must match exactly.
#pragma once

#include <cstdio>

// Opens `name` with `mode` as fopen does; when the exact name cannot be read,
// looks for an entry of its directory whose name differs only in case.
// Returns the open stream, or null. Reports each step on the standard output.
FILE* fopen_case(const char* name, const char* mode);
