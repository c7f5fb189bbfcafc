// The simulated hand-held's device files: "/dev/mem", "/dev/mmucache",
// "/dev/GPIO" and "/dev/touchscreen/wm97xx" open; "/dev/hda" does not exist.
// Descriptors are real host descriptors of "/dev/null", so their numbers never
// clash with the program's own files; what they stand for is kept here.
// Also the kernel-module load that makes "/dev/mmucache" appear.
#pragma once

#include <map>

namespace sim {

enum class Device { None, Mem, MmuCache, Gpio, Touch };

class DeviceFiles {
public:
    // open(2) of a device path: a descriptor, or -1 with errno set.
    int Open(const char* path, int flags);
    // close(2) of a descriptor from Open.
    int Close(int fd);
    // What a descriptor stands for; Device::None when it is not one of ours.
    Device Kind(int fd) const;

    // Whether "/dev/mmucache" exists, and whether loading its module makes it
    // exist. By default it exists.
    void SetMmuCache(bool present, bool loadable);
    // The module load "/sbin/insmod mmucache.o": system(3) status.
    int LoadModule(const char* command);

private:
    std::map<int, Device> open_;
    bool mmuCachePresent_ = true;
    bool mmuCacheLoadable_ = true;
};

}  // namespace sim
