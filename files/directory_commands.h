// Commands on directories and file names: the pattern match, the directory
// test, listing the working directory, naming it, and deleting a file. None
// of them sets an error code.
#pragma once

#include "core/dyn_string.h"
#include "core/typed_array.h"

// '*' stands for any run of characters, '?' for any one character but '.';
// letters match either case.
bool WildcardMatch(const char* pattern, const char* name);
// True when the path exists and is a directory.
bool IsDirectory(const char* path);

void DELETEFILE(const DynString& file);
// The working directory with '/' separators and a final '/'; the empty text
// when it cannot be read.
DynString CURRENTDIR_S();
// Fills list$ with every directory of the working directory, then every file
// that matches the pattern, each in the order read; returns
// files + 65,536 * directories.
double LISTFILES(const DynString& pattern, TypedArray<DynString>& list);
