#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/file_warning.h"
#include "files/device_flush.h"
#include "files/in_place_write.h"
#include "files/link_target.h"
#include "files/shared_folder.h"
#include "files/temporary_file_beside.h"
#include "files/unnamed_temporary_file.h"

namespace {

// Gives the open new file the owner and group of the file it replaces, where
// they differ from the new file's own. False, with errno set, when the
// system refuses: EPERM for a user other than the superuser giving the file
// to another user or to a group of which the user is no member.
bool TakeOwner(int descriptor, const struct stat& old) {
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return false;
    return (status.st_uid == old.st_uid && status.st_gid == old.st_gid) ||
           ::fchown(descriptor, old.st_uid, old.st_gid) == 0;
}

// Gives the open new file the permissions of the file it replaces. A
// set-user-ID or set-group-ID bit is not carried over, as a write to the old
// file would have cleared it. Taken after the owner, whose change may clear
// bits.
bool TakePermissions(int descriptor, mode_t oldMode) {
    const mode_t wanted = oldMode & 0777;
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return false;
    return (status.st_mode & 07777) == wanted || ::fchmod(descriptor, wanted) == 0;
}

// Whether the folder refused a new entry or a rename in it, rather than the
// card (full, or locked).
bool RefusedByFolder(int error) {
    return error == EACCES || error == EPERM;
}

// Reads all `size` bytes at `at`; false, with errno set, when they are not
// all there.
bool ReadAllAt(int descriptor, char* into, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, into, size, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = EIO;  // shorter than was written
            return false;
        }
        into += got;
        size -= static_cast<size_t>(got);
        at += got;
    }
    return true;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) : named_(target) {
    // Links that go round or that a write may not follow: a write in place
    // would fail, and so does the replacement.
    int error = 0;
    target_ = LinkTarget(target, &error);
    if (target_.empty()) {
        fail(error);
        return;
    }
    struct stat old;
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    // Another user's file in a shared folder, or a file the user may not
    // write, is not replaced.
    if (replacing && S_ISREG(old.st_mode) && IsStrangersInSharedFolder(target_, old.st_uid)) {
        fail(EACCES);
        return;
    }
    if (replacing && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno);
        return;
    }
    mayWriteInPlace_ = replacing && S_ISREG(old.st_mode);
    descriptor_ = CreateTemporaryFileBeside(target_, temporary_);
    if (descriptor_ < 0) {
        if (mayWriteInPlace_ && RefusedByFolder(errno)) {
            inPlace_ = inMemory_ = true;
        } else if (replacing && !S_ISREG(old.st_mode) && RefusedByFolder(errno)) {
            // Only a write in place could save it, and that writes nothing
            // that is no regular file (a FIFO, a device).
            fail(kNotRegularFileCause);
        } else {
            fail(errno);
        }
        return;
    }
    if (mayWriteInPlace_ && !TakeOwner(descriptor_, old)) {
        if (errno == EPERM) {
            // The new file holds the contents until they go in place, for
            // the user writing alone.
            inPlace_ = true;
            if (::fchmod(descriptor_, 0600) != 0) {
                fail(errno);
                discard();
            }
        } else {
            fail(errno);
            discard();
        }
    } else if (replacing && !TakePermissions(descriptor_, old.st_mode)) {
        fail(errno);
        discard();
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::keptOld() const {
    return KeptOldFile(inPlaceOutcome_);
}

const char* ReplacementFile::oldFileAfterFailure() const {
    return OldFileAfterInPlaceFailure(inPlaceOutcome_);
}

// Where the new contents would outgrow memory, they move into a file
// without a name. False when no such file can be made or written.
bool ReplacementFile::holdInFile() {
    const int held = CreateUnnamedTemporaryFile();
    if (held < 0) {
        failInTemporaryFolder(errno);
        return false;
    }
    descriptor_ = held;
    inMemory_ = false;
    std::string bytes;
    bytes.swap(held_);
    return write(bytes.data(), bytes.size());
}

bool ReplacementFile::write(const void* bytes, size_t size) {
    const auto* data = static_cast<const char*>(bytes);
    if (good() && inMemory_) {
        if (size <= kHeldInMemory - held_.size()) {
            try {
                held_.append(data, size);
            } catch (const std::bad_alloc&) {
                fail(ENOMEM);
            }
            return good();
        }
        if (!holdInFile()) return false;
    }
    while (good() && size > 0) {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes nothing without an error has met a full device.
            const int error = written < 0 ? errno : ENOSPC;
            if (temporary_.empty()) {
                failInTemporaryFolder(error);
            } else {
                fail(error);
            }
            break;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return good();
}

bool ReplacementFile::commit() {
    if (!good()) {
        discard();
        return false;
    }
    if (!inPlace_) {
        // Some file systems report a failed write only at the flush or the
        // close. Where the rename may be refused, the contents stay open
        // for a write in place: the new file is never opened again by its
        // name, which by then may name something else.
        bool done = FlushToDevice(descriptor_) == 0;
        if (!done) fail(errno);
        int kept = -1;
        if (done && mayWriteInPlace_ && (kept = ::dup(descriptor_)) < 0) {
            fail(errno);
            done = false;
        }
        const bool closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
        if (done && !closed) fail(errno);
        done = done && closed;
        if (done && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            // A folder that lets the user make files but not replace this
            // one (a sticky folder, the file its owner's): in place.
            if (mayWriteInPlace_ && RefusedByFolder(errno)) {
                inPlace_ = true;
                descriptor_ = kept;
                kept = -1;
            } else {
                fail(errno);
            }
            done = false;
        }
        if (kept >= 0) ::close(kept);
        if (done) {
            temporary_.clear();
            if (const int error = FlushFolderOf(target_)) {
                WarnAboutFile(named_.c_str(),
                              "written, but its folder could not be flushed to the card: %s; a power-off now may "
                              "bring back the old file",
                              std::strerror(error));
            }
            return true;
        }
        if (!inPlace_) {
            discard();
            return false;
        }
    }
    const bool done = writeInPlace();
    discard();
    return done;
}

bool ReplacementFile::writeInPlace() {
    off_t length = static_cast<off_t>(held_.size());
    if (!inMemory_) {
        struct stat status;
        if (::fstat(descriptor_, &status) != 0) {
            fail(errno);
            return false;
        }
        length = status.st_size;
    }
    inPlaceOutcome_ = WriteInPlace(target_, length, [&](char* into, size_t size, off_t at) {
        if (!inMemory_) return ReadAllAt(descriptor_, into, size, at);
        held_.copy(into, size, static_cast<size_t>(at));
        return true;
    });
    if (inPlaceOutcome_.error != 0) {
        fail(InPlaceFailureCause(inPlaceOutcome_));
        return false;
    }
    return true;
}

// A write past the process's limit on file sizes fails wherever the file
// lies: the folder is named only for another cause.
void ReplacementFile::failInTemporaryFolder(int error) {
    if (error == EFBIG) {
        fail(error);
    } else {
        fail(std::string(std::strerror(error)) + " in " + TemporaryFolder());
    }
}

void ReplacementFile::fail(int error) {
    fail(std::string(std::strerror(error)));
}

void ReplacementFile::fail(const std::string& cause) {
    if (!failed_) cause_ = cause;
    failed_ = true;
}

void ReplacementFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    held_.clear();
    held_.shrink_to_fit();
    inMemory_ = false;
}

void WarnNotWritten(const char* name, const std::string& cause, const char* oldFile) {
    WarnAboutFile(name, "cannot write it: %s; %s", cause.c_str(), oldFile);
}
