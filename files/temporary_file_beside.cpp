#include "files/temporary_file_beside.h"

#include <fcntl.h>

#include <cerrno>
#include <random>

namespace {

// Random letters that make the name unique; an existing entry of the same
// name makes the creation try other letters, at most this often.
constexpr int kNameLetters = 8;
constexpr int kNameTries = 64;
// The target's own name stays in the new file's name, cut to this length so
// that the whole stays within the 255 bytes a file name may have.
constexpr size_t kKeptNameLength = 200;

std::string TemporaryName(const std::string& target, std::random_device& random) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(0, nameStart) + "." + target.substr(nameStart, kKeptNameLength) + ".";
    for (int i = 0; i < kNameLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

}  // namespace

int CreateTemporaryFileBeside(const std::string& target, std::string& path, mode_t mode) {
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
