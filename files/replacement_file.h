// A file written beside the file it replaces and put in its place only once
// it is whole: a write that fails part-way, or is given up, leaves the old
// file exactly as it was and nothing else behind. The replacement lands
// where a write in place would have: through a symbolic link, in the file
// the link names, the link staying as it is; and it keeps the old file's
// permissions. Where a write in place would be refused, so is it.
#pragma once

#include <cstddef>
#include <string>

class ReplacementFile {
public:
    // Creates the new file beside the target (beside the file a link names),
    // under a hidden name of its own that no existing entry has, with the
    // target's permissions, or those any new file gets when there is no
    // target yet. Fails, creating nothing, when the user may not write the
    // target, and in a shared folder (files/shared_folder.h) when another
    // user's link leads there or another user's file is the target. New
    // files of earlier replacements of the same target that were left behind
    // (by a power-off or a killed program) and not written for an hour are
    // removed first.
    explicit ReplacementFile(const std::string& target);
    // Removes the new file unless it took the target's place.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Whether the new file is open for writing: created, nothing failed since,
    // not yet committed.
    bool good() const { return descriptor_ >= 0 && !failed_; }
    // Whether the file could not be created, or a write or the commit failed.
    bool failed() const { return failed_; }
    // What made the first failing step fail, as the system words it ("No
    // space left on device"); empty while nothing failed.
    const std::string& cause() const { return cause_; }

    // Appends the bytes. False when they could not all be written (a full
    // disk, for one); later writes and `commit` fail as well.
    bool write(const void* bytes, size_t size);

    // Flushes the new file to the device, closes it and renames it over the
    // target (over the file a link names), so that a power-off never finds
    // the target short. False when that or anything before failed; the new file is
    // then removed and the target left alone.
    bool commit();

    // The new file's path while it exists (for tests).
    const std::string& temporaryPath() const { return temporary_; }

private:
    void discard();
    void fail(int error);

    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool failed_ = false;
    std::string cause_;
};
