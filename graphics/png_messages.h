// libpng's error and warning messages, each on one line of the standard error
// stream naming the file being read or written: the png structure is created
// with these handlers and the file's name as its error pointer.
#pragma once

#include <png.h>

// Prints the message and jumps back to the png structure's set-up point.
void PngFileError(png_structp png, png_const_charp message);
void PngFileWarning(png_structp png, png_const_charp message);
