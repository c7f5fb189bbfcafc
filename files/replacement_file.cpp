#include "files/replacement_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/temporary_file_beside.h"

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
    descriptor_ = CreateTemporaryFileBeside(target, temporary_);
    if (descriptor_ < 0) failed_ = true;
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
