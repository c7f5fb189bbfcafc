// A helper of the picture readers around their open files.
#pragma once

#include <cstdio>

// Size of an open file in bytes (-1 when it cannot be told); the position is
// kept.
long PictureFileSize(FILE* file);
