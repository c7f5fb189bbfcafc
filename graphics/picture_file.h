// Helpers of the picture readers and writers around their open files.
#pragma once

#include <cstdio>

// Closes a written picture. When the writing or the close failed, the partial
// file is removed. True when the file is complete.
bool FinishPictureFile(FILE* file, const char* name, bool written);

// Size of an open file in bytes (-1 when it cannot be told); the position is
// kept.
long PictureFileSize(FILE* file);
