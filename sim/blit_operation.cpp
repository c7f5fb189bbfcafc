/*
 * Checks the register values against the operations the blitter knows, then checks each side's
 * area against physical RAM, and only then writes pixels, so a refused operation leaves RAM
 * untouched. RunBlitOperation does all three steps, reading each register as the word at its byte
 * offset divided by 4. A fill stores one 16-bit pixel into every destination pixel. A copy moves
 * 16-bit pixels row by row from source to destination. A keep only checks the destination area.
 */
#include "sim/blit_operation.h"

#include <cstdio>
#include <cstring>

namespace sim {

namespace {

constexpr uint32_t kOddPixel = 0x10;
constexpr uint8_t kRopFill = 0xF0;
constexpr uint8_t kRopCopy = 0xCC;
constexpr uint8_t kRopKeep = 0xAA;

// The 16-byte buffer holds "0x", up to 8 hex digits and the terminator.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// memcpy reads the two bytes in host byte order at any alignment.
uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The first pixel's physical address of one side of an operation.
uint32_t StartAddress(uint32_t address, uint32_t control) {
    // The odd-pixel bit moves the start by one 16-bit pixel, e.g. address 0x1000 with control 0x30
    // starts at 0x1002.
    return address + ((control & kOddPixel) ? 2 : 0);
}

// Returns false so callers can write `return Fail(...)`.
bool Fail(BlitFault* fault, const char* kind, const std::string& detail) {
    fault->kind = kind;
    fault->detail = detail;
    return false;
}

// Needs w and h of at least 1. The rows may run downward or upward (negative stride), so the span
// from the lower to the higher row, plus 2 * w bytes of the last row, is checked in 64 bits.
// Example: address 0x1000, stride -640, 320 x 2 gives low 0xD80 and high 0x1280, a check of 1280
// bytes.
bool AreaInRam(const PhysicalRam& ram, const char* side, uint32_t address, int32_t stride, uint32_t w,
               uint32_t h, BlitFault* fault) {
    int64_t first = address;
    int64_t last = first + static_cast<int64_t>(stride) * (h - 1);
    int64_t low = first < last ? first : last;
    int64_t high = (first < last ? last : first) + 2 * static_cast<int64_t>(w);
    if (low >= 0 && ram.Contains(static_cast<uint64_t>(low), static_cast<uint64_t>(high - low)))
        return true;
    return Fail(fault, "blitter access outside physical RAM",
                std::string(side) + " " + Hex(address) + ", stride " + std::to_string(stride) + ", " +
                    std::to_string(w) + " x " + std::to_string(h) + " pixels (RAM is " + Hex(ram.base) +
                    "-" + Hex(ram.base + (ram.size - 1)) + ")");
}

}  // namespace

bool RunBlitOperation(const uint32_t* registers, const PhysicalRam& ram, BlitFault* fault) {
    auto reg = [registers](BlitRegister offset) { return registers[offset / 4]; };
    const uint32_t dstControl = reg(kDestinationControl), srcControl = reg(kSourceControl);
    const uint32_t pattern = reg(kPatternControl), control = reg(kControl);
    const uint32_t dst = reg(kDestinationAddress), src = reg(kSourceAddress);
    // Width is in the low 16 bits and height in the high 16.
    const uint32_t w = reg(kSize2D) & 0xFFFF, h = reg(kSize2D) >> 16;
    const uint8_t rop = control & 0xFF;
    const uint32_t mode = control & 0xFFFF;
    // The odd-pixel bit is masked off so either value of it is accepted.
    const uint32_t dstKind = dstControl & ~kOddPixel;

    bool known = false;
    if (rop == kRopFill)
        known = dstKind == 0x20 && pattern == 0x30 && (mode == 0x3F0 || mode == 0x7F0) &&
                (control >> 16) == 0;
    else if (rop == kRopCopy)
        known = dstKind == 0x20 && (srcControl & ~kOddPixel) == 0x1A0 && pattern == 0 &&
                (mode == 0xFCC || (mode == 0x7CC && (control >> 16) == 0)) && (src & 3) == 0;
    else if (rop == kRopKeep)
        known = (dstKind == 0x20 || dstKind == 0x60) && (mode == 0x3AA || mode == 0x7AA) &&
                (control >> 16) == 0;
    // Every known operation also needs a word-aligned destination; a copy also needs a
    // word-aligned source.
    known = known && (dst & 3) == 0;
    if (!known) {
        return Fail(fault, "unknown blitter operation",
                    "destination control " + Hex(dstControl) + " address " + Hex(dst) +
                        ", source control " + Hex(srcControl) + " address " + Hex(src) +
                        ", pattern control " + Hex(pattern) + ", control " + Hex(control));
    }
    // Returns here, before AreaInRam computes h - 1.
    if (w == 0 || h == 0) return true;

    // Read as signed, so rows can step toward lower addresses.
    const int32_t dstStride = static_cast<int32_t>(reg(kDestinationStride));
    const uint32_t dstStart = StartAddress(dst, dstControl);
    if (!AreaInRam(ram, "destination", dstStart, dstStride, w, h, fault)) return false;

    // A keep still faults when its destination area is not in RAM.
    if (rop == kRopKeep) return true;
    if (rop == kRopFill) {
        const uint16_t colour = reg(kForeground) & 0xFFFF;
        for (uint32_t y = 0; y < h; ++y) {
            // The signed offset added to the unsigned start wraps modulo 2^32, which gives the
            // right row address for a negative stride.
            uint8_t* row = ram.At(dstStart + static_cast<int32_t>(y) * dstStride);
            for (uint32_t x = 0; x < w; ++x) Store16(row + 2 * x, colour);
        }
        return true;
    }

    // The source is checked before any write, so a copy with a bad source also leaves RAM
    // untouched.
    const int32_t srcStride = static_cast<int32_t>(reg(kSourceStride));
    const uint32_t srcStart = StartAddress(src, srcControl);
    if (!AreaInRam(ram, "source", srcStart, srcStride, w, h, fault)) return false;
    const bool keyed = mode == 0xFCC;
    const uint16_t key = control >> 16;
    // Pixel by pixel in address order, as the hardware streams them.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = ram.At(dstStart + static_cast<int32_t>(y) * dstStride);
        const uint8_t* in = ram.At(srcStart + static_cast<int32_t>(y) * srcStride);
        for (uint32_t x = 0; x < w; ++x) {
            uint16_t pixel = Load16(in + 2 * x);
            // A skipped pixel keeps its old destination value. Where the areas overlap, a pixel
            // written earlier in this order is read back as source later.
            if (!keyed || pixel != key) Store16(out + 2 * x, pixel);
        }
    }
    return true;
}

}  // namespace sim
