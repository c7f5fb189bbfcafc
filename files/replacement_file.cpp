#include "files/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

#include "files/link_target.h"

namespace {

// Random letters that make the new file's name unique; an existing entry of
// the same name makes the creation try other letters, at most this often.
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

// ".<target name>.<letters>" in the target's folder: hidden, and telling
// whose copy it is should it ever be left behind.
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

// Removes the new files of earlier replacements of the target that were left
// behind: regular files under the names TemporaryName gives, not written for
// longer than kLeftBehindSeconds.
void RemoveLeftBehind(const std::string& target) {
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

ReplacementFile::ReplacementFile(const std::string& target) : target_(LinkTarget(target)) {
    struct stat old;
    const bool replacing = !target_.empty() && ::stat(target_.c_str(), &old) == 0;
    // Links that go round, or a file the user may not write: a write in place
    // would fail, and so does the replacement.
    if (target_.empty() || (replacing && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
        failed_ = true;
        return;
    }
    RemoveLeftBehind(target_);
    std::random_device random;
    for (int tries = 0; tries < kNameTries && descriptor_ < 0; ++tries) {
        temporary_ = TemporaryName(target_, random);
        // Exclusive creation: never an existing file, nor one a link points at.
        descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && errno != EEXIST) break;
    }
    if (descriptor_ >= 0 && replacing && !TakePermissions(descriptor_, old.st_mode)) discard();
    if (descriptor_ < 0) {
        temporary_.clear();
        failed_ = true;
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
            failed_ = true;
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
    // Some file systems report a failed write only at the close.
    const bool closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!closed || std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        failed_ = true;
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacementFile::discard() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
