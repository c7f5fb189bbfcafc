// The platform seam on the VO2V itself: thin wrappers over the device files,
// physical memory, the registers, the clock and exec. Nothing here checks or
// models the hardware; the program talks to it as it is.
#include "platform/seam.h"

#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <fcntl.h>

#include <cstdlib>

namespace seam {

namespace {

// The register at `offset` bytes into a mapped window.
template <typename Word>
volatile Word* Register(void* window, uint32_t offset) {
    return reinterpret_cast<volatile Word*>(static_cast<unsigned char*>(window) + offset);
}

}  // namespace

int OpenDevice(const char* path, int flags) { return ::open(path, flags); }

ssize_t ReadDevice(int fd, void* buffer, size_t count) { return ::read(fd, buffer, count); }

int IoctlDevice(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

int CloseDevice(int fd) { return ::close(fd); }

void* MapPhysical(int memFd, uint32_t physical, size_t length) {
    // Physical addresses reach 0xE0000000 and more: the offset must not pass
    // through a 32-bit signed off_t.
    void* mapped = ::mmap64(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, memFd,
                            static_cast<off64_t>(physical));
    return mapped == MAP_FAILED ? nullptr : mapped;
}

uint16_t ReadRegister16(void* window, uint32_t offset) { return *Register<uint16_t>(window, offset); }

void WriteRegister16(void* window, uint32_t offset, uint16_t value) {
    *Register<uint16_t>(window, offset) = value;
}

uint32_t ReadRegister32(void* window, uint32_t offset) { return *Register<uint32_t>(window, offset); }

void WriteRegister32(void* window, uint32_t offset, uint32_t value) {
    *Register<uint32_t>(window, offset) = value;
}

int LoadModule(const char* command) { return std::system(command); }

std::string DevicePath(const char* path) { return path ? path : ""; }

int GetTimeOfDay(struct timeval* now) { return ::gettimeofday(now, nullptr); }

int NanoSleep(const struct timespec* request, struct timespec* remaining) {
    return ::nanosleep(request, remaining);
}

void USleep(unsigned microseconds) { ::usleep(microseconds); }

time_t Time() { return ::time(nullptr); }

int Execl(const char* path, const char* arg0) {
    return ::execl(path, arg0, static_cast<char*>(nullptr));
}

}  // namespace seam
