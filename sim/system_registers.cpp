/*
 * Holds the register window as one 16-bit slot per even offset; reads and writes also pass I2C
 * offsets to the controller, the display status reads back a live sync bit, and a PLL write sets
 * the recorded clock.
 */
#include "sim/system_registers.h"

#include "sim/video_timing.h"

namespace sim {

SystemRegisters::SystemRegisters() : regs_(kSize / 2, 0) {}

uint16_t SystemRegisters::Read(uint32_t offset, uint64_t deviceTime) {
    if (I2cController::Handles(offset)) return i2c_.Read(offset);
    uint16_t value = regs_[offset / 2];
    if (offset == kDisplayStatus) {
        // The stored bit is dropped, so only the timing decides what is read.
        value = static_cast<uint16_t>(value & ~kVerticalSyncBit);
        if (InVerticalSync(deviceTime)) value |= kVerticalSyncBit;
    }
    return value;
}

void SystemRegisters::Write(uint32_t offset, uint16_t value) {
    regs_[offset / 2] = value;
    if (I2cController::Handles(offset)) i2c_.Write(offset, value);
    if (offset == kPll) {
        // The PLL runs at m x 7,372,800 / 3 Hz, m being the upper byte + 8.
        cpuClockMhz_ = ((value >> 8) + 8) * 7372800.0 / 3.0 / 1e6;
    }
}

}  // namespace sim
