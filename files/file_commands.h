// File tests and the file copy: they open their files directly, never
// through the resource archive, and set no error code.
#pragma once

#include "core/dyn_string.h"

// 1.0 when the file opens for reading, else 0.0.
double FILEEXISTS(const DynString& file);
// The file's length in bytes, 0.0 when it does not open.
double FILESIZE(const DynString& file);
// Copies source to dest in blocks of 4,096 bytes. The copy takes the place of
// an old dest only once it is whole: a block that fails leaves dest as it was.
void COPYFILE(const DynString& source, const DynString& dest);
