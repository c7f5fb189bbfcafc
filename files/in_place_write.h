// Writing a file's new contents over the file itself, where it cannot be
// replaced by a new file beside it: the file keeps its entry, its owner and
// its group, as with any write in place. The card is made to hold the whole
// new length before the first old byte changes, so that a full card leaves
// the old file whole.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// Reads `size` bytes of the new contents, from `at` on, into `into`: false,
// with errno set, when it cannot.
using ReadNewBytes = std::function<bool(char* into, size_t size, off_t at)>;

struct InPlaceOutcome {
    // 0 when the file holds the new contents, flushed to the device; else
    // the cause, as an errno value.
    int error = 0;
    // Whether the file was changed before the failure: false, the file is
    // exactly as it was.
    bool changed = false;
};

// Writes the `length` bytes `read` gives over the file at `path`, which is
// opened as a write in place opens it, without following a link: room for
// the whole length first (the old file kept whole when there is none), then
// the bytes, the file cut to the length and flushed. A file that is no
// regular file, or that is another user's in a shared folder
// (files/shared_folder.h), is refused with EACCES.
InPlaceOutcome WriteInPlace(const std::string& path, off_t length, const ReadNewBytes& read);
