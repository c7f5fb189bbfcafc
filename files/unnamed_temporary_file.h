// A file that holds bytes for a while and has no name: it is gone with its
// last descriptor, whatever ends the program. Made in the system's folder for
// temporary files, TMPDIR (or /tmp when that is not set or empty).
#pragma once

#include <string>

// Creates the file, open for reading and writing and for the user alone. The
// descriptor, or -1 with errno set when no such file can be made there.
int CreateUnnamedTemporaryFile();

// The folder it is made in.
std::string TemporaryFolder();
