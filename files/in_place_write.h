// Writing a file's new contents over the file itself, where it cannot be
// replaced by a new file beside it: the file keeps its entry, its owner and
// its group, as with any write in place. The card is made to hold the whole
// new length before the first old byte changes, so that a full card leaves
// the old file whole, on every file system: where the file system reserves
// room (fallocate) it does so first; elsewhere the holes inside the old
// length (of a sparse file) are given blocks by writing into them the zeros
// they read as, and the bytes past the old end are written, first; those are
// cut off again when they do not all fit.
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
    // Whether the file's bytes or length were changed before the failure:
    // false, its bytes and length are exactly as they were.
    bool changed = false;
    // Whether, its bytes and length being as they were, its modification
    // time or its permissions (a set-user-ID or set-group-ID bit that a
    // write clears) were changed and could not be set back: by a user who
    // may write the file but does not own it.
    bool timeChanged = false;
    bool permissionsChanged = false;
    // Whether what was found under the name is no regular file (a FIFO, a
    // device or a link, there from the start or put there since the save
    // began): nothing was written to it.
    bool notRegularFile = false;
};

// The cause named for what is found in a file's place and is no regular file.
extern const char kNotRegularFileCause[];

// The cause of a failed write in place as a line words it: "not a regular
// file", or the system's words for the error ("No space left on device").
std::string InPlaceFailureCause(const InPlaceOutcome& outcome);

// Whether the file stays exactly as it was after the write: its bytes,
// length, modification time and permissions.
bool KeptOldFile(const InPlaceOutcome& outcome);

// What became of the file after a failed write in place, as a line words
// it: "it stays as it was" only where its bytes, length, modification time
// and permissions all are as they were; "its bytes stay as they were, its
// time and permissions do not" (or its time alone, or its permissions
// alone) where only those could not be set back; "it is left written in
// part" where its bytes changed.
const char* OldFileAfterInPlaceFailure(const InPlaceOutcome& outcome);

// Writes the `length` bytes `read` gives over the file at `path`, which is
// opened as a write in place opens it, without following a link and without
// waiting (a FIFO never holds up the save): room for the whole length first
// (a length past the process's limit on file sizes, or a card whose free room
// plainly falls short, is refused before anything is done to the file), then
// the bytes, the file cut to the length and flushed. What is no regular
// file is refused, with nothing written to it; a regular file that is
// another user's in a shared folder (files/shared_folder.h) is refused with
// EACCES. A failure before the first old byte changes undoes what was done:
// bytes written past the old end are cut off, and the modification time and
// the permissions are set back where the user may set them (the file's
// owner, or the superuser); the outcome tells what could not be. A file
// nothing was done to is not touched at all.
InPlaceOutcome WriteInPlace(const std::string& path, off_t length, const ReadNewBytes& read);

// For tests: the call that reserves room, in place of fallocate(2) (same
// arguments; 0, or -1 with errno set), until it is set back with no argument.
// One that fails with EOPNOTSUPP stands for a file system that reserves no
// room.
using AllocateCall = int (*)(int descriptor, int mode, off_t offset, off_t length);
void SetAllocateCallForTests(AllocateCall call = nullptr);
