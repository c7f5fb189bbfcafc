#include "files/replacement_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// Random letters that make the new file's name unique; an existing entry of
// the same name makes the creation try other letters, at most this often.
constexpr int kNameLetters = 8;
constexpr int kNameTries = 64;
// The target's own name stays in the new file's name, cut to this length so
// that the whole stays within the 255 bytes a file name may have.
constexpr size_t kKeptNameLength = 200;

// ".<target name>.<letters>" in the target's folder: hidden, and telling
// whose copy it is should it ever be left behind.
std::string TemporaryName(const std::string& target, std::random_device& random) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const size_t slash = target.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = target.substr(0, nameStart) + "." + target.substr(nameStart, kKeptNameLength) + ".";
    for (int i = 0; i < kNameLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

}  // namespace

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
    std::random_device random;
    for (int tries = 0; tries < kNameTries && descriptor_ < 0; ++tries) {
        temporary_ = TemporaryName(target, random);
        // Exclusive creation: never an existing file, nor one a link points at.
        descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && errno != EEXIST) break;
    }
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
