/*
 * Maps device paths to Device kinds. Each open is backed by a real "/dev/null" descriptor, and
 * open_ records its kind under that number for Kind and Close to look up. The mmucache flags
 * decide whether its path opens; LoadModule can turn it on.
 */
#include "sim/device_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

struct DevicePathName {
    const char* path;
    Device device;
};

constexpr DevicePathName kDevices[] = {
    {"/dev/mem", Device::Mem},
    {"/dev/mmucache", Device::MmuCache},
    {"/dev/GPIO", Device::Gpio},
    {"/dev/touchscreen/wm97xx", Device::Touch},
};

}  // namespace

int DeviceFiles::Open(const char* path, int /*flags*/) {
    Device device = Device::None;
    for (const DevicePathName& d : kDevices)
        if (path != nullptr && std::strcmp(path, d.path) == 0) device = d.device;
    // An unknown path, or mmucache while absent, fails as a missing file.
    if (device == Device::None || (device == Device::MmuCache && !mmuCachePresent_)) {
        errno = ENOENT;
        return -1;
    }
    // The flags are ignored: every device opens as "/dev/null" read-only.
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // When "/dev/null" cannot be opened, errno is open's and nothing is recorded.
    if (fd < 0) return -1;
    open_[fd] = device;
    return fd;
}

int DeviceFiles::Close(int fd) {
    auto it = open_.find(fd);
    // A descriptor not from Open gets EBADF, and the host descriptor is not closed.
    if (it == open_.end()) {
        errno = EBADF;
        return -1;
    }
    open_.erase(it);
    return ::close(fd);
}

Device DeviceFiles::Kind(int fd) const {
    auto it = open_.find(fd);
    return it == open_.end() ? Device::None : it->second;
}

void DeviceFiles::SetMmuCache(bool present, bool loadable) {
    mmuCachePresent_ = present;
    mmuCacheLoadable_ = loadable;
}

// Only this exact command, and only while loadable, makes mmucache present; loading again also
// returns 0.
int DeviceFiles::LoadModule(const char* command) {
    if (command != nullptr && std::strcmp(command, "/sbin/insmod mmucache.o") == 0 &&
        mmuCacheLoadable_) {
        mmuCachePresent_ = true;
        return 0;
    }
    return 1 << 8;  // as system(3) reports a command that exited with status 1
}

}  // namespace sim
