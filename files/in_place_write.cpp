#include "files/in_place_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/device_flush.h"
#include "files/shared_folder.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

// Makes the card hold `length` bytes of the file before any is written. The
// room is taken without changing the file's length where the file system
// can; elsewhere as the system's posix_fallocate does, which, where the file
// system takes no part, writes a zero only beyond the old end or over a zero
// byte. 0, or the cause; the file is then cut back to `oldLength`, giving
// back what room was taken, and `changed` tells whether that failed.
int Reserve(int file, off_t oldLength, off_t length, bool* changed) {
    if (length == 0) return 0;
    int error = ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
    while (error == EINTR) error = ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, length) == 0 ? 0 : errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        do {
            error = ::posix_fallocate(file, 0, length);
        } while (error == EINTR);
    }
    if (error != 0 && ::ftruncate(file, oldLength) != 0) *changed = true;
    return error;
}

// Writes all `size` bytes at `at`. 0, or the cause.
int WriteAllAt(int file, const char* bytes, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t written = ::pwrite(file, bytes, size, at);
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error has met a full device.
        if (written <= 0) return written < 0 ? errno : ENOSPC;
        bytes += written;
        size -= static_cast<size_t>(written);
        at += written;
    }
    return 0;
}

// Copies the new contents over the file's first `length` bytes. 0, or the cause.
int CopyOver(int file, off_t length, const ReadNewBytes& read) {
    std::vector<char> block(static_cast<size_t>(std::min<off_t>(length, kBlock)));
    for (off_t at = 0; at < length;) {
        const size_t size = static_cast<size_t>(std::min<off_t>(length - at, kBlock));
        if (!read(block.data(), size, at)) return errno;
        if (const int error = WriteAllAt(file, block.data(), size, at)) return error;
        at += static_cast<off_t>(size);
    }
    return 0;
}

}  // namespace

InPlaceOutcome WriteInPlace(const std::string& path, off_t length, const ReadNewBytes& read) {
    InPlaceOutcome outcome;
    const int file = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        outcome.error = errno;
        return outcome;
    }
    struct stat old;
    if (::fstat(file, &old) != 0) {
        outcome.error = errno;
    } else if (!S_ISREG(old.st_mode) || IsStrangersInSharedFolder(path, old.st_uid)) {
        outcome.error = EACCES;
    } else {
        outcome.error = Reserve(file, old.st_size, length, &outcome.changed);
    }
    if (outcome.error == 0) {
        // From here on the old bytes change.
        outcome.changed = true;
        outcome.error = CopyOver(file, length, read);
        if (outcome.error == 0 && ::ftruncate(file, length) != 0) outcome.error = errno;
        if (outcome.error == 0 && FlushToDevice(file) != 0) outcome.error = errno;
    }
    if (::close(file) != 0 && outcome.error == 0) outcome.error = errno;
    return outcome;
}
