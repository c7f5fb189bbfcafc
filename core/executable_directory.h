// The directory of the running executable, which the program uses as its
// working directory at start-up and again when it ends.
#pragma once

#include "core/dyn_string.h"

// Cuts a path at its last '/' or '\\' (the separator and what follows go).
// A path whose only separator is its first character becomes "/"; a path
// without a separator stays whole.
void CutToDirectory(DynString& path);

// Finds the executable's path (through /proc, then the "_" variable, then
// "./"), cuts it to its directory and makes that the working directory,
// printing each step. Returns the directory.
DynString FindExecutableDirectory();
