#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/link_target.h"
#include "files/shared_folder.h"
#include "files/temporary_file_beside.h"

namespace {

// Gives the open new file the permissions of the file it replaces. A
// set-user-ID or set-group-ID bit is not carried over, as a write to the old
// file would have cleared it.
bool TakePermissions(int descriptor, mode_t oldMode) {
    const mode_t wanted = oldMode & 0777;
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return false;
    return (status.st_mode & 07777) == wanted || ::fchmod(descriptor, wanted) == 0;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) {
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
    descriptor_ = CreateTemporaryFileBeside(target_, temporary_);
    if (descriptor_ < 0) {
        fail(errno);
    } else if (replacing && !TakePermissions(descriptor_, old.st_mode)) {
        fail(errno);
        discard();
    }
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::write(const void* bytes, size_t size) {
    const auto* data = static_cast<const char*>(bytes);
    while (good() && size > 0) {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            // A write that takes nothing without an error has met a full device.
            fail(written < 0 ? errno : ENOSPC);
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
    // Some file systems report a failed write only at the flush or the close.
    bool done = ::fsync(descriptor_) == 0;
    if (!done) fail(errno);
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (done && !closed) fail(errno);
    done = done && closed;
    if (done && std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail(errno);
        done = false;
    }
    if (!done) {
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacementFile::fail(int error) {
    if (!failed_) cause_ = std::strerror(error);
    failed_ = true;
}

void ReplacementFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
