/*
 * Sends flushes to fsync or to a call that tests install, and flushes the folder holding a path by
 * opening it as a directory and flushing that descriptor.
 */
#include "files/device_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

FlushCall Flush = nullptr;

}  // namespace

int FlushToDevice(int descriptor) {
    return Flush != nullptr ? Flush(descriptor) : ::fsync(descriptor);
}

int FlushFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The folder keeps its final '/': "save/a.dat" gives "save/", and a bare name gives ".".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    const int error = FlushToDevice(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    ::close(descriptor);
    return error;
}

void SetFlushCallForTests(FlushCall call) {
    Flush = call;
}
