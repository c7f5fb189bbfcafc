// Flushing what was written to a file, and a folder's entries, to the card,
// so that a power-off after a save finds what the save reported.
#pragma once

#include <string>

// Flushes the open file or folder to the device (fsync). 0, or -1 with errno
// set.
int FlushToDevice(int descriptor);

// Flushes the entries of the folder that holds `path` (a rename there, for
// one) to the device. 0, or the cause as an errno value. A file system that
// cannot flush a folder at all (EINVAL) counts as flushed: there is nothing
// more to be done there.
int FlushFolderOf(const std::string& path);

// For tests: the call that flushes, in place of fsync, until it is set back
// with no argument.
using FlushCall = int (*)(int descriptor);
void SetFlushCallForTests(FlushCall call = nullptr);
