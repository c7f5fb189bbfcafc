// Opening picture files: readers match the file name ignoring case, writers
// replace the file. Shared by the picture readers and writers.
#pragma once

#include <cstdio>

// Opens a picture for reading ("rb"), matching the file name ignoring case.
FILE* OpenPictureForReading(const char* name);

// Removes the file, then opens it for writing ("wb"), matching the name
// ignoring case and else under the name as given. When both fail, prints
// "can't write to file: %s\n" and returns null.
FILE* OpenPictureForWriting(const char* name);

// Closes a written picture. When the writing or the close failed, the partial
// file is removed. True when the file is complete.
bool FinishPictureFile(FILE* file, const char* name, bool written);

// Size of an open file in bytes (-1 when it cannot be told); the position is
// kept.
long PictureFileSize(FILE* file);
