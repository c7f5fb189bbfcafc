// The blitter's rules: what one operation, started from the values in its
// registers, does to physical RAM. The simulated blitter follows them on the
// simulated RAM; the tests' stand-in for the hand-held's hardware follows them
// on a file mapped in place of physical memory.
//
// Operations the blitter knows (raster operation in the low byte of the
// control):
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

#include <cstdint>
#include <string>

namespace sim {

// Byte offsets of the 32-bit registers in the blitter's window.
enum BlitRegister : uint32_t {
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
    kStatus = 0x34,  // writing 1 starts the operation
};

// Physical RAM as the blitter reaches it: `bytes` holds the physical
// addresses [base, base + size).
struct PhysicalRam {
    uint8_t* bytes;
    uint32_t base;
    uint32_t size;

    // True when [physical, physical + length) lies wholly inside.
    bool Contains(uint64_t physical, uint64_t length) const {
        return physical >= base && length <= size && physical - base <= size - length;
    }
    uint8_t* At(uint32_t physical) const { return bytes + (physical - base); }
};

// Why an operation did not run: `kind` groups faults alike, `detail` tells
// the register values or the area.
struct BlitFault {
    std::string kind;
    std::string detail;
};

// Runs the operation that the register values describe (`registers` holds
// the window's words, the register at byte offset o being registers[o / 4])
// on `ram`. False, with RAM untouched and `fault` filled in, when it is no
// operation the blitter knows or it would touch a byte outside RAM.
bool RunBlitOperation(const uint32_t* registers, const PhysicalRam& ram, BlitFault* fault);

}  // namespace sim
