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

// Calls `each` with every hole of the file's first `end` bytes, as the
// range [from, to): ranges that read as zeros and hold no block on the card.
// Where the file system tells no holes (a kernel without SEEK_HOLE), the
// file is taken as all data, as Linux takes it on file systems that keep
// none. 0, or the cause (the first that `each` gives).
template <typename EachHole>
int ForEachHole(int file, off_t end, EachHole each) {
    for (off_t at = 0; at < end;) {
        const off_t hole = ::lseek(file, at, SEEK_HOLE);
        if (hole < 0) return errno == EINVAL ? 0 : errno;
        if (hole >= end) return 0;
        off_t data = ::lseek(file, hole, SEEK_DATA);
        if (data < 0) {
            if (errno != ENXIO) return errno;
            data = end;  // a hole up to the file's end
        }
        data = std::min(data, end);
        if (const int error = each(hole, data)) return error;
        at = data;
    }
    return 0;
}

// The blocks of `unit` bytes that the file's first `end` bytes take and hold
// no data on the card: those its holes and the bytes past its old end need.
// The file system's own blocks (an ext2 file's indirect blocks) are not
// counted, as they hold none of the file's bytes.
unsigned long long BlocksWanted(int file, const struct stat& old, off_t end, unsigned long long unit) {
    const auto blocksOf = [unit](unsigned long long from, unsigned long long to) {
        return to <= from ? 0 : (to + unit - 1) / unit - from / unit;
    };
    const off_t oldEnd = std::min(end, old.st_size);
    unsigned long long holes = 0;
    if (ForEachHole(file, oldEnd, [&](off_t from, off_t to) {
            holes += blocksOf(static_cast<unsigned long long>(from), static_cast<unsigned long long>(to));
            return 0;
        }) != 0) {
        holes = 0;
    }
    // The data the file holds cannot be more than the blocks it holds.
    const unsigned long long data = blocksOf(0, static_cast<unsigned long long>(oldEnd)) - holes;
    const unsigned long long held = std::min(data, static_cast<unsigned long long>(old.st_blocks) * 512 / unit);
    return blocksOf(0, static_cast<unsigned long long>(end)) - held;
}

// Whether the file plainly cannot grow to `length` bytes: more than the
// process may write to a file, or more room than the card has free (where it
// keeps count: a ramfs does not) for the blocks of data it lacks. Nothing is
// then tried, since a write or a reservation that fails has already set the
// file's modification time and cleared its set-user-ID and set-group-ID
// bits, which only the file's owner may set back.
int PlainlyNoRoom(int file, const struct stat& old, off_t length) {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<unsigned long long>(length) > static_cast<unsigned long long>(limit.rlim_cur)) {
        return EFBIG;
    }
    struct statvfs card;
    if (::fstatvfs(file, &card) != 0 || card.f_blocks == 0 || card.f_frsize == 0) return 0;
    // The superuser may use the blocks kept back for the system.
    const unsigned long long free = ::geteuid() == 0 ? card.f_bfree : card.f_bavail;
    return BlocksWanted(file, old, length, card.f_frsize) > free ? ENOSPC : 0;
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

// Gives the holes of the file's first `end` bytes blocks of their own, by
// writing into them the zeros they read as: no byte changes. 0, or the cause.
int FillHoles(int file, off_t end) {
    std::vector<char> zeros;
    return ForEachHole(file, end, [&](off_t from, off_t to) {
        zeros.resize(static_cast<size_t>(std::min<off_t>(to - from, kBlock)));
        off_t written = 0;
        for (off_t at = from; at < to; at += static_cast<off_t>(zeros.size())) {
            const size_t size = static_cast<size_t>(std::min<off_t>(to - at, static_cast<off_t>(zeros.size())));
            if (const int error = WriteAllAt(file, zeros.data(), size, at, &written)) return error;
        }
        return 0;
    });
}

// Undoes what was done to the file, `old` before anything was, while none of
// its old bytes changed: room taken or bytes written past its old end are
// given back, and its modification time and permissions (which a write, a
// cut or a reservation may set) set back, where the user may (the file's
// owner, or the superuser). Touches nothing that is as it was. Tells in
// `outcome` what still differs.
void PutBack(int file, const struct stat& old, InPlaceOutcome* outcome) {
    struct stat now;
    if (::fstat(file, &now) != 0) {
        outcome->changed = true;
        return;
    }
    if (now.st_size != old.st_size || now.st_blocks > old.st_blocks) {
        const bool cut = ::ftruncate(file, old.st_size) == 0;
        if (::fstat(file, &now) != 0) {
            outcome->changed = !cut;
            return;
        }
        if (now.st_size != old.st_size) {
            outcome->changed = true;
            return;
        }
    }
    if (!SameTime(now.st_mtim, old.st_mtim)) {
        const timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        ::futimens(file, times);
    }
    if ((now.st_mode & 07777) != (old.st_mode & 07777)) ::fchmod(file, old.st_mode & 07777);
    if (::fstat(file, &now) != 0) return;
    outcome->timeChanged = !SameTime(now.st_mtim, old.st_mtim);
    outcome->permissionsChanged = (now.st_mode & 07777) != (old.st_mode & 07777);
}

// Writes the new contents over the open regular file, `old` as it was when
// opened. Where the file system reserves no room, the holes inside the old
// length and the bytes past the old end go first: they take the room, so
// that a full card fails them before any old byte changes.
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
    if (error == EOPNOTSUPP) error = FillHoles(file, std::min(length, oldLength));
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
        if (overwritten > 0) {
            outcome.changed = true;
        } else {
            PutBack(file, old, &outcome);
        }
        return outcome;
    }
    outcome.changed = true;
    if (FlushToDevice(file) != 0) outcome.error = errno;
    return outcome;
}

}  // namespace

const char kNotRegularFileCause[] = "not a regular file";

std::string InPlaceFailureCause(const InPlaceOutcome& outcome) {
    return outcome.notRegularFile ? kNotRegularFileCause : std::strerror(outcome.error);
}

bool KeptOldFile(const InPlaceOutcome& outcome) {
    return !outcome.changed && !outcome.timeChanged && !outcome.permissionsChanged;
}

const char* OldFileAfterInPlaceFailure(const InPlaceOutcome& outcome) {
    if (outcome.changed) return "it is left written in part";
    if (outcome.timeChanged && outcome.permissionsChanged) {
        return "its bytes stay as they were, its time and permissions do not";
    }
    if (outcome.timeChanged) return "its bytes stay as they were, its time does not";
    if (outcome.permissionsChanged) return "its bytes stay as they were, its permissions do not";
    return "it stays as it was";
}

InPlaceOutcome WriteInPlace(const std::string& path, off_t length, const ReadNewBytes& read) {
    InPlaceOutcome outcome;
    // What is found under the name and is no regular file (a FIFO, a device,
    // a link) is not opened at all; should one take the file's place before
    // the open, the open does not wait for it (a FIFO opens at once, or
    // fails where no one reads it), and it is named as the same.
    const auto notRegularFile = [&path] {
        struct stat found;
        return ::lstat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode);
    };
    if (notRegularFile()) {
        outcome.error = EINVAL;
        outcome.notRegularFile = true;
        return outcome;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        outcome.error = errno;
        outcome.notRegularFile = notRegularFile();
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
