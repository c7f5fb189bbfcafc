// The 64 KB system-register window (physical 0xC0000000), 16-bit registers.
// Plain storage with read-back, except: the display status 0x1182 shows the
// vertical-sync bit 0x0010 of the moment; the display address pair
// 0x2912/0x2914 is what the display latches at each refresh; the CPU clock
// PLL 0x0910 is recorded as MHz; 0x0D00-0x0D06 are the I2C controller.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/i2c_controller.h"

namespace sim {

class SystemRegisters {
public:
    static constexpr uint32_t kPhysical = 0xC0000000;
    static constexpr uint32_t kSize = 0x10000;
    static constexpr uint32_t kPll = 0x0910;
    static constexpr uint32_t kDisplayStatus = 0x1182;
    static constexpr uint16_t kVerticalSyncBit = 0x0010;
    static constexpr uint32_t kDisplayAddressLow = 0x2912;
    static constexpr uint32_t kDisplayAddressHigh = 0x2914;

    SystemRegisters();

    // Register access by the program at a device time.
    uint16_t Read(uint32_t offset, uint64_t deviceTime);
    void Write(uint32_t offset, uint16_t value);

    // The stored value, without side effects.
    uint16_t Peek(uint32_t offset) const { return regs_[offset / 2]; }
    // The display address the pair holds now.
    uint32_t DisplayAddress() const {
        return static_cast<uint32_t>(Peek(kDisplayAddressHigh)) << 16 | Peek(kDisplayAddressLow);
    }
    // The CPU clock the PLL register sets, in MHz (0 before it is written).
    double CpuClockMhz() const { return cpuClockMhz_; }

    // The address that stands for this window in the program.
    void* Window() { return regs_.data(); }

private:
    std::vector<uint16_t> regs_;
    I2cController i2c_;
    double cpuClockMhz_ = 0;
};

}  // namespace sim
