// The platform seam on the simulated hand-held.
#include "platform/seam.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "sim/fixed_paths.h"
#include "sim/hardware_fault.h"
#include "sim/machine.h"
#include "sim/physical_memory.h"
#include "sim/settings.h"

namespace seam {

using sim::Machine;

namespace {

// Prints only when VO2V_TRACE is 1, with the same vo2v: prefix the settings use for their
// complaints.
void Trace(const std::string& line) {
    if (sim::CurrentSettings().trace) std::fprintf(stderr, "vo2v: %s\n", line.c_str());
}

// 24 bytes hold "0x", up to 16 hex digits of a 64-bit value and the terminator; 0x02000000 prints
// as 0x2000000.
std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(v));
    return text;
}

// The window is given as the host pointer, since the program holds no other name for it.
void BadRegisterAccess(const char* what, void* window, uint32_t offset) {
    char where[32];
    std::snprintf(where, sizeof where, "%p", window);
    sim::HardwareFault("bad register access", std::string(what) + " at offset " + Hex(offset) +
                                                  " of window " + where);
}

// The register window a 16-bit access may use: the system registers.
bool SystemRegister(void* window, uint32_t offset) {
    // A 16-bit access must hit the system register window, stay below its size and be even; an odd
    // offset or the blitter window fails.
    return window == Machine::Instance().Registers().Window() &&
           offset < sim::SystemRegisters::kSize && offset % 2 == 0;
}

// The register window a 32-bit access may use: the blitter.
bool BlitterRegister(void* window, uint32_t offset) {
    // Blitter offsets must be multiples of 4, so offset 6 is refused even inside the window.
    return window == Machine::Instance().Blit().Window() && offset < sim::Blitter::kSize &&
           offset % 4 == 0;
}

}  // namespace

int OpenDevice(const char* path, int flags) { return Machine::Instance().Files().Open(path, flags); }

// Input reads advance the machine first, so a program polling buttons in a loop sees time pass;
// the touch read also gets the wall time of that poll and the current calibration.
ssize_t ReadDevice(int fd, void* buffer, size_t count) {
    Machine& m = Machine::Instance();
    switch (m.Files().Kind(fd)) {
        case sim::Device::Gpio:
            m.OnInputRead();
            m.Poll();
            return m.Buttons().Read(buffer, count);
        case sim::Device::Touch: {
            m.OnInputRead();
            uint64_t now = m.Poll();
            return m.Touch().Read(buffer, count, m.Clock().WallMicros(now),
                                  m.Calibration().Current());
        }
        // These descriptors exist only to be mapped or configured; reading them yields 0 bytes.
        case sim::Device::Mem:
        case sim::Device::MmuCache:
            return 0;
        case sim::Device::None:
            break;
    }
    errno = EBADF;
    return -1;
}

int IoctlDevice(int fd, unsigned long /*request*/, void* /*argument*/) {
    // No request is served: a known descriptor gives ENOTTY, an unknown one EBADF, and both return
    // -1.
    errno = Machine::Instance().Files().Kind(fd) == sim::Device::None ? EBADF : ENOTTY;
    return -1;
}

int CloseDevice(int fd) { return Machine::Instance().Files().Close(fd); }

// The range is matched against the RAM block first, then the two register windows, which must
// start exactly at their base; 0x1000 bytes at 0x02000000 give the block's first byte.
void* MapPhysical(int memFd, uint32_t physical, size_t length) {
    Machine& m = Machine::Instance();
    if (m.Files().Kind(memFd) != sim::Device::Mem) {
        errno = EBADF;
        return nullptr;
    }
    // A zero length matches nothing and ends as unknown memory.
    if (length > 0 && sim::PhysicalMemory::Contains(physical, length))
        return sim::PhysicalMemory::Instance().At(physical);
    if (physical == sim::SystemRegisters::kPhysical && length > 0 &&
        length <= sim::SystemRegisters::kSize)
        return m.Registers().Window();
    if (physical == sim::Blitter::kPhysical && length > 0 && length <= sim::Blitter::kSize)
        return m.Blit().Window();
    // If the fault report returns, the call fails like mmap would, with EINVAL.
    sim::HardwareFault("mapping of unknown physical memory",
                       Hex(length) + " bytes at " + Hex(physical));
    errno = EINVAL;
    return nullptr;
}

uint16_t ReadRegister16(void* window, uint32_t offset) {
    Machine& m = Machine::Instance();
    // A display status read polls through PollSyncStatus rather than Poll; either gives the time
    // the register is read at.
    const bool status = SystemRegister(window, offset) && offset == sim::SystemRegisters::kDisplayStatus;
    uint64_t now = status ? m.PollSyncStatus() : m.Poll();
    // The poll runs even for a bad access, before the window is checked.
    if (SystemRegister(window, offset)) return m.Registers().Read(offset, now);
    BadRegisterAccess("16-bit read", window, offset);
    return 0;
}

void WriteRegister16(void* window, uint32_t offset, uint16_t value) {
    // Writes note activity instead of polling, and do so before the check, so a bad write counts
    // too.
    sim::DeviceClock::NoteActivity();
    if (SystemRegister(window, offset))
        Machine::Instance().Registers().Write(offset, value);
    else
        BadRegisterAccess("16-bit write", window, offset);
}

uint32_t ReadRegister32(void* window, uint32_t offset) {
    Machine& m = Machine::Instance();
    m.Poll();
    if (BlitterRegister(window, offset)) return m.Blit().Read(offset);
    BadRegisterAccess("32-bit read", window, offset);
    return 0;
}

void WriteRegister32(void* window, uint32_t offset, uint32_t value) {
    sim::DeviceClock::NoteActivity();
    if (BlitterRegister(window, offset))
        Machine::Instance().Blit().Write(offset, value);
    else
        BadRegisterAccess("32-bit write", window, offset);
}

int LoadModule(const char* command) {
    Trace(std::string("module ") + (command ? command : ""));
    return Machine::Instance().Files().LoadModule(command);
}

std::string DevicePath(const char* path) { return sim::HostPathFor(sim::CurrentSettings().root, path); }

// The polled wall time is split: 12345678 microseconds give 12 s and 345678 us.
int GetTimeOfDay(struct timeval* now) {
    Machine& m = Machine::Instance();
    int64_t wall = m.Clock().WallMicros(m.Poll());
    now->tv_sec = static_cast<time_t>(wall / 1000000);
    now->tv_usec = static_cast<suseconds_t>(wall % 1000000);
    return 0;
}

int NanoSleep(const struct timespec* request, struct timespec* remaining) {
    // The same requests nanosleep refuses are refused here, without sleeping.
    if (request == nullptr || request->tv_sec < 0 || request->tv_nsec < 0 ||
        request->tv_nsec > 999999999) {
        errno = EINVAL;
        return -1;
    }
    Machine& m = Machine::Instance();
    if (m.Clock().Mode() == sim::ClockMode::Real) {
        int result = ::nanosleep(request, remaining);
        m.Poll();
        return result;
    }
    // Nanoseconds round up to whole microseconds: 1 s and 500000001 ns become 1500001 us; the
    // sleep is never cut short, so nothing remains.
    uint64_t micros = static_cast<uint64_t>(request->tv_sec) * 1000000u +
                      (static_cast<uint64_t>(request->tv_nsec) + 999) / 1000;
    m.Sleep(micros);
    if (remaining != nullptr) *remaining = {0, 0};
    return 0;
}

// Always the machine's sleep, even on the real clock, unlike NanoSleep.
void USleep(unsigned microseconds) { Machine::Instance().Sleep(microseconds); }

time_t Time() {
    Machine& m = Machine::Instance();
    return static_cast<time_t>(m.Clock().WallMicros(m.Poll()) / 1000000);
}

// The program gets only its own name as argument; on success execl does not return.
int Execl(const char* path, const char* arg0) {
    Trace(std::string("exec ") + (path ? path : "") + " " + (arg0 ? arg0 : ""));
    return ::execl(path, arg0, static_cast<char*>(nullptr));
}

}  // namespace seam
