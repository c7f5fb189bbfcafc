#include "files/temporary_file_beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <random>

namespace {

// Random letters that make the name unique; an existing entry of the same
// name makes the creation try other letters, at most this often.
constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int kNameLetters = 8;
constexpr int kNameTries = 64;
// The target's own name stays in the new file's name, cut to this length so
// that the whole stays within the 255 bytes a file name may have.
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

// ".<target name>." the new files' names start with.
std::string NewFilePrefix(const std::string& target) {
    return "." + target.substr(NameStart(target), kKeptNameLength) + ".";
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
            S_ISREG(status.st_mode) && now - status.st_mtime > kLeftBehindSeconds) {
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
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) return descriptor;
        if (errno != EEXIST) break;
    }
    const int error = errno;
    path.clear();
    errno = error;
    return -1;
}
