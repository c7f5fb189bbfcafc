#include "files/in_place_write.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "files/device_flush.h"
#include "files/shared_folder.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

AllocateCall Allocate = nullptr;

// Makes the card hold the file's first `length` bytes without changing its
// length. 0, or the cause: EOPNOTSUPP where the file system reserves no room.
int Reserve(int file, off_t length) {
    if (length == 0) return 0;
    for (;;) {
        const int result = Allocate != nullptr ? Allocate(file, FALLOC_FL_KEEP_SIZE, 0, length)
                                               : ::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, length);
        if (result == 0) return 0;
        if (errno != EINTR) return errno == ENOSYS ? EOPNOTSUPP : errno;
    }
}

// Whether the file plainly cannot grow to `length` bytes: more than the
// process may write to a file, or more room than the card has free (where it
// keeps count: a ramfs does not). Nothing is then tried, since a write or a
// reservation that fails has already set the file's modification time and
// cleared its set-user-ID and set-group-ID bits, which only the file's owner
// may set back.
int PlainlyNoRoom(int file, const struct stat& old, off_t length) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<unsigned long long>(length) > static_cast<unsigned long long>(limit.rlim_cur)) {
        return EFBIG;
    }
    struct statvfs card;
    if (::fstatvfs(file, &card) != 0 || card.f_blocks == 0 || card.f_frsize == 0) return 0;
    const unsigned long long unit = card.f_frsize;
    const unsigned long long wanted = (static_cast<unsigned long long>(length) + unit - 1) / unit * unit;
    const unsigned long long held = static_cast<unsigned long long>(old.st_blocks) * 512;
    // The superuser may use the blocks kept back for the system.
    const unsigned long long free = (::geteuid() == 0 ? card.f_bfree : card.f_bavail) * unit;
    return wanted > held && wanted - held > free ? ENOSPC : 0;
}

// Writes all `size` bytes at `at`, adding to `written` what was written. 0,
// or the cause.
int WriteAllAt(int file, const char* bytes, size_t size, off_t at, off_t* written) {
    while (size > 0) {
        const ssize_t done = ::pwrite(file, bytes, size, at);
        if (done < 0 && errno == EINTR) continue;
        // A write that takes nothing without an error has met a full device.
        if (done <= 0) return done < 0 ? errno : ENOSPC;
        *written += done;
        bytes += done;
        size -= static_cast<size_t>(done);
        at += done;
    }
    return 0;
}

// Copies the new contents from `from` up to `to` over the file, adding to
// `written` what was written. 0, or the cause.
int CopyRange(int file, off_t from, off_t to, const ReadNewBytes& read, std::vector<char>& block, off_t* written) {
    for (off_t at = from; at < to;) {
        const size_t size = static_cast<size_t>(std::min<off_t>(to - at, static_cast<off_t>(block.size())));
        if (!read(block.data(), size, at)) return errno;
        if (const int error = WriteAllAt(file, block.data(), size, at, written)) return error;
        at += static_cast<off_t>(size);
    }
    return 0;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Undoes what was done to the file, `old` before anything was, while none of
// its old bytes changed: room taken or bytes written past its old end are
// given back, and its modification time and permissions (which a write, a
// cut or a reservation may set) set back, where the user may. Touches
// nothing that is as it was. Whether the file's length still differs.
bool PutBack(int file, const struct stat& old) {
    struct stat now;
    if (::fstat(file, &now) != 0) return false;
    if (now.st_size != old.st_size || now.st_blocks > old.st_blocks) {
        const bool cut = ::ftruncate(file, old.st_size) == 0;
        if (::fstat(file, &now) != 0) return !cut;
        if (now.st_size != old.st_size) return true;
    }
    if (!SameTime(now.st_mtim, old.st_mtim)) {
        const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        ::futimens(file, times);
    }
    if ((now.st_mode & 07777) != (old.st_mode & 07777)) ::fchmod(file, old.st_mode & 07777);
    return false;
}

// Writes the new contents over the open regular file, `old` as it was when
// opened. The bytes past the old end go first: where the file system
// reserves no room, they take it, so that a full card fails them before any
// old byte changes.
InPlaceOutcome WriteOver(int file, const struct stat& old, off_t length, const ReadNewBytes& read) {
    InPlaceOutcome outcome;
    std::vector<char> block(static_cast<size_t>(std::max<off_t>(1, std::min<off_t>(length, kBlock))));
    const off_t oldLength = old.st_size;
    off_t appended = 0, overwritten = 0;
    int error = PlainlyNoRoom(file, old, length);
    if (error != 0) {
        outcome.error = error;
        return outcome;
    }
    error = Reserve(file, length);
    if (error == EOPNOTSUPP) error = 0;
    if (error == 0 && length > oldLength) error = CopyRange(file, oldLength, length, read, block, &appended);
    if (error == 0) error = CopyRange(file, 0, std::min(length, oldLength), read, block, &overwritten);
    if (error == 0 && length < oldLength) {
        if (::ftruncate(file, length) == 0) {
            overwritten += oldLength - length;
        } else {
            error = errno;
        }
    }
    if (error != 0) {
        outcome.error = error;
        outcome.changed = overwritten > 0 || PutBack(file, old);
        return outcome;
    }
    outcome.changed = true;
    if (FlushToDevice(file) != 0) outcome.error = errno;
    return outcome;
}

}  // namespace

std::string InPlaceFailureCause(const InPlaceOutcome& outcome) {
    return outcome.notRegularFile ? "not a regular file" : std::strerror(outcome.error);
}

InPlaceOutcome WriteInPlace(const std::string& path, off_t length, const ReadNewBytes& read) {
    InPlaceOutcome outcome;
    // Without waiting: a FIFO put in the file's place opens at once, or
    // fails with ENXIO where no one reads it.
    const int file = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        outcome.error = errno;
        struct stat found;
        outcome.notRegularFile =
            outcome.error == ENXIO && ::lstat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode);
        return outcome;
    }
    struct stat old;
    int flags = 0;
    if (::fstat(file, &old) != 0) {
        outcome.error = errno;
    } else if (!S_ISREG(old.st_mode)) {
        outcome.error = EINVAL;
        outcome.notRegularFile = true;
    } else if (IsStrangersInSharedFolder(path, old.st_uid)) {
        outcome.error = EACCES;
    } else if ((flags = ::fcntl(file, F_GETFL)) < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        outcome.error = errno;
    } else {
        outcome = WriteOver(file, old, length, read);
    }
    if (::close(file) != 0 && outcome.error == 0) outcome.error = errno;
    return outcome;
}

void SetAllocateCallForTests(AllocateCall call) {
    Allocate = call;
}
