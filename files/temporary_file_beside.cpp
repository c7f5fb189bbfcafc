#include "files/temporary_file_beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <random>

namespace {

// The mark that tells a new file from the files people keep: no one names a
// file of their own like this.
constexpr char kMark[] = "vo2v-partial-";
// Random letters after the mark make the name unique; an existing entry of
// the same name makes the creation try other letters, at most this often.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kNameLetters = 12;
constexpr int kNameTries = 64;
// A target's name longer than this is cut to it in the new file's name and
// followed by a hash of the whole name, so that the whole stays within the
// 255 bytes a file name may have, and targets whose names begin alike still
// name their new files apart: a name that was cut is longer than any name
// that was not.
constexpr size_t kKeptNameLength = 200;
// A new file that nothing has written to for this long was left behind by a
// writer that died (a power-off, a killed program): a live writer writes far
// more often.
constexpr time_t kLeftBehindSeconds = 60 * 60;

// Where the target's name starts in its path.
size_t NameStart(const std::string& target) {
    const size_t slash = target.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// FNV-1a, 64 bits, as sixteen hex digits.
std::string HashText(const std::string& text) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return digits;
}

// ".<target's name>.<mark>" that the target's new files are named with, the
// random letters following.
std::string NewFilePrefix(const std::string& target) {
    const std::string name = target.substr(NameStart(target));
    const std::string kept = name.size() <= kKeptNameLength ? name : name.substr(0, kKeptNameLength) + HashText(name);
    return "." + kept + "." + kMark;
}

std::string TemporaryName(const std::string& target, std::random_device& random) {
    std::string name = target.substr(0, NameStart(target)) + NewFilePrefix(target);
    for (int i = 0; i < kNameLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Whether `name` is a name TemporaryName gives for the target.
bool IsNewFileName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kNameLetters || name.compare(0, prefix.size(), prefix) != 0) return false;
    return name.find_first_not_of(kLetters, prefix.size()) == std::string::npos;
}

// Whether a file last written at `written` has not been written for the
// hour. Taking the hour from `now` rather than subtracting the two times
// cannot overflow, however old the file and however wide time_t is (32 bits
// on the hand-held, where a file of 1901 is 4 billion seconds old).
bool LeftBehind(time_t written, time_t now) {
    return now >= std::numeric_limits<time_t>::min() + kLeftBehindSeconds && written < now - kLeftBehindSeconds;
}

}  // namespace

void RemoveLeftBehindBeside(const std::string& target) {
    const std::string folder = NameStart(target) == 0 ? "." : target.substr(0, NameStart(target));
    DIR* entries = ::opendir(folder.c_str());
    if (entries == nullptr) return;
    const std::string prefix = NewFilePrefix(target);
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsNewFileName(entry->d_name, prefix)) continue;
        struct stat status;
        if (::fstatat(::dirfd(entries), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && LeftBehind(status.st_mtime, now)) {
            ::unlinkat(::dirfd(entries), entry->d_name, 0);
        }
    }
    ::closedir(entries);
}

int CreateTemporaryFileBeside(const std::string& target, std::string& path, mode_t mode) {
    RemoveLeftBehindBeside(target);
    std::random_device random;
    for (int tries = 0; tries < kNameTries; ++tries) {
        path = TemporaryName(target, random);
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    path.clear();
    errno = error;
    return -1;
}
