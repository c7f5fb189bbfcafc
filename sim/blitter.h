// The 2D blitter (register window at physical 0xE0020000, 32-bit registers).
// Writing 1 to the status register runs the operation at once from the
// register values, on the simulated physical memory; the status then reads 0
// (not busy).
//
// Operations it knows (raster operation in the low byte of the control):
//   0xF0 fill with the foreground colour: destination control 0x20, pattern
//        control 0x30, control 0x3F0 or 0x7F0;
//   0xCC copy from the source: destination control 0x20, source control
//        0x1A0, pattern control 0, control 0x7CC, or 0xFCC for a keyed copy
//        that leaves out source pixels equal to the key in bits 16-31;
//   0xAA keep the destination (nothing changes): control 0x3AA or 0x7AA.
// Bit 0x10 of the destination or source control starts that side at the odd
// pixel of the 32-bit word whose address is given. Strides are in bytes; a
// width or height of 0 does nothing. Every byte an operation touches must lie
// in physical RAM; anything else is a hardware fault.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

class Blitter {
public:
    static constexpr uint32_t kPhysical = 0xE0020000;
    static constexpr uint32_t kSize = 0x100;

    enum Register : uint32_t {
        kDestinationControl = 0x00,
        kDestinationAddress = 0x04,
        kDestinationStride = 0x08,
        kSourceControl = 0x0C,
        kSourceAddress = 0x10,
        kSourceStride = 0x14,
        kPatternControl = 0x20,
        kForeground = 0x24,
        kBackground = 0x28,
        kSize2D = 0x2C,
        kControl = 0x30,
        kStatus = 0x34,
    };

    uint32_t Read(uint32_t offset) const;
    void Write(uint32_t offset, uint32_t value);

    // How many operations have been started (for tests and tracing).
    uint64_t OperationCount() const { return operations_; }

    // The address that stands for this window in the program.
    void* Window() { return regs_.data(); }

private:
    uint32_t Reg(uint32_t offset) const { return regs_[offset / 4]; }
    void Run();
    bool AreaInRam(const char* side, uint32_t address, int32_t stride, uint32_t w, uint32_t h);

    std::array<uint32_t, kSize / 4> regs_{};
    uint64_t operations_ = 0;
};

}  // namespace sim
