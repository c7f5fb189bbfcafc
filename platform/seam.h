// The platform seam: the one way the runtime reaches the hand-held's hardware,
// its device files, its fixed paths, its clock and the hand-over to the menu
// program. On the VO2V these are thin wrappers (volatile register accesses,
// open/read/ioctl/mmap, gettimeofday, execl); on a PC the simulated hand-held
// in sim/ implements them. Ordinary files, libpng, SDL_mixer and sockets are
// used directly, never through here.
#pragma once

#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace seam {

// ---------------------------------------------------------------- device files
// "/dev/mem", "/dev/mmucache", "/dev/GPIO", "/dev/touchscreen/wm97xx" and
// "/dev/hda", with the flags and results of open(2), read(2), ioctl(2) and
// close(2): -1 (and errno) when the device is missing or the call fails.
int OpenDevice(const char* path, int flags);
ssize_t ReadDevice(int fd, void* buffer, size_t count);
int IoctlDevice(int fd, unsigned long request, void* argument);
int CloseDevice(int fd);

// Maps `length` bytes of physical memory from `physical` on, read-write and
// shared, through a descriptor of "/dev/mem". nullptr when it fails.
// The upper 32 MB of RAM (0x02000000-0x03FFFFFF) and the frame buffers inside
// it are plain memory; the system registers (0xC0000000) and the blitter
// (0xE0020000) are register windows, reached only through the calls below.
void* MapPhysical(int memFd, uint32_t physical, size_t length);

// ------------------------------------------------------------------ registers
// 16- and 32-bit accesses at a byte offset into a mapped register window.
// A write to the blitter's start register runs the operation; a read of the
// display status tells the vertical-sync state at that moment.
uint16_t ReadRegister16(void* window, uint32_t offset);
void WriteRegister16(void* window, uint32_t offset, uint16_t value);
uint32_t ReadRegister32(void* window, uint32_t offset);
void WriteRegister32(void* window, uint32_t offset, uint32_t value);

// ----------------------------------------------------- commands, fixed paths
// Runs a kernel-module load such as "/sbin/insmod mmucache.o" (system(3)
// status).
int LoadModule(const char* command);

// The path to use for one of the device's fixed paths: "/mnt/sd/..." (the SD
// card), "/etc/pointercal" and "/usr/vo2v..." become paths on the host; any
// other path comes back unchanged.
std::string DevicePath(const char* path);

// ---------------------------------------------------------------------- clock
// gettimeofday(2), nanosleep(2), usleep(3) and time(2) of the device.
int GetTimeOfDay(struct timeval* now);
int NanoSleep(const struct timespec* request, struct timespec* remaining);
void USleep(unsigned microseconds);
time_t Time();

// ------------------------------------------------------------------ hand-over
// execl(path, arg0, nullptr): replaces the process with another program.
// Returns -1 (and errno) only when that fails.
int Execl(const char* path, const char* arg0);

}  // namespace seam
