// A file written beside the file it replaces and put in its place only once
// it is whole: a write that fails part-way, or is given up, leaves the old
// file exactly as it was and nothing else behind. The replacement lands
// where a write in place would have: through a symbolic link, in the file
// the link names, the link staying as it is; and it keeps the old file's
// owner, group and permissions. Where a write in place would be refused, so
// is it.
//
// Where the folder refuses the new file or the rename (a folder the user may
// not write, another user's file in a sticky folder), or the new file cannot
// be given the old one's owner and group (another user's file that the user
// may write), and a write in place would be allowed, the new contents are
// written over the old file in place once they are whole
// (files/in_place_write.h): held until then in the new file beside it, or,
// where the folder takes no new file, in memory up to kHeldInMemory bytes
// and past that in a file without a name in the folder for temporary files
// (files/unnamed_temporary_file.h). A full card still leaves the old file's
// bytes whole there; a failure later on, while the old bytes are being
// written over, leaves it written in part (`keptOld` tells). A user who may
// write the file but does not own it cannot set back its modification time
// and permissions after a write that failed: its bytes stay, and the
// failure says that those do not. What is found in the old file's place
// and is no regular file (a FIFO, a device) is not written, nor waited on.
#pragma once

#include <cstddef>
#include <string>

#include "files/in_place_write.h"

class ReplacementFile {
public:
    // The most bytes held in memory for a write in place.
    static constexpr size_t kHeldInMemory = 1 << 20;

    // Creates the new file beside the target (beside the file a link names),
    // under a hidden name of its own that no existing entry has, with the
    // target's owner, group and permissions, or those any new file gets when
    // there is no target yet. Fails, creating nothing, when the user may not
    // write the target, and in a shared folder (files/shared_folder.h) when
    // another user's link leads there or another user's file is the target.
    // New files of earlier replacements of the same target that were left
    // behind (by a power-off or a killed program) and not written for an
    // hour are removed first.
    explicit ReplacementFile(const std::string& target);
    // Removes the new file unless it took the target's place.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Whether bytes can be written: the new contents have a place, nothing
    // failed since, not yet committed.
    bool good() const { return (descriptor_ >= 0 || inMemory_) && !failed_; }
    // Whether the file could not be created, or a write or the commit failed.
    bool failed() const { return failed_; }
    // What made the first failing step fail, as the system words it ("No
    // space left on device"), followed by " in <folder>" where it was the
    // folder for temporary files that failed to hold the contents (not for
    // "File too large", the process's limit on file sizes); "not a regular
    // file" where that was found in the old file's place for a write in
    // place. Empty while nothing failed.
    const std::string& cause() const { return cause_; }
    // Whether the old file stays as it was, its bytes, length, modification
    // time and permissions: false only once a write in place failed after it
    // changed its bytes, or changed its time or permissions and could not
    // set them back (files/in_place_write.h).
    bool keptOld() const;
    // What became of the old file after a failure, as the warnings word it:
    // "it stays as it was", "it is left written in part", or "its bytes stay
    // as they were, its time and permissions do not" (or its time alone, or
    // its permissions alone).
    const char* oldFileAfterFailure() const;

    // Appends the bytes. False when they could not all be written (a full
    // disk, for one); later writes and `commit` fail as well.
    bool write(const void* bytes, size_t size);

    // Flushes the new file to the device, closes it, renames it over the
    // target (over the file a link names), so that a power-off never finds
    // the target short, and flushes the folder's entries. Or writes the
    // target in place, where it must be. False when that or anything before
    // failed; the new file is then removed and the target left alone (left
    // written in part when a write in place failed half-way). A folder that
    // cannot be flushed is named in one line on standard error, with the
    // target's name as given; the file is whole either way, and the result
    // true.
    bool commit();

    // The new file's path while it exists beside the target (for tests).
    const std::string& temporaryPath() const { return temporary_; }

private:
    void discard();
    void fail(int error);
    void fail(const std::string& cause);
    void failInTemporaryFolder(int error);
    bool holdInFile();
    bool writeInPlace();

    std::string named_;
    std::string target_;
    std::string temporary_;
    // The new contents: the new file beside the target, or the file without
    // a name that holds them for a write in place.
    int descriptor_ = -1;
    // Whether the target existed as a regular file that a write in place
    // may open.
    bool mayWriteInPlace_ = false;
    // Whether the new contents go over the target in place at the commit.
    bool inPlace_ = false;
    // Whether they are held in `held_` for that, there being no new file,
    // while they are no longer than kHeldInMemory.
    bool inMemory_ = false;
    std::string held_;
    bool failed_ = false;
    // What the write in place did to the old file; as nothing yet, before.
    InPlaceOutcome inPlaceOutcome_;
    std::string cause_;
};

// Names a file that a writer could not write in one line on standard error,
// "<program>: <name>: cannot write it: <cause>; <old file>", the last part
// telling what became of the old file.
void WarnNotWritten(const char* name, const std::string& cause, const char* oldFile = "it stays as it was");
