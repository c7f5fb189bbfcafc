#include "sim/blitter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sim/hardware_fault.h"
#include "sim/physical_memory.h"

namespace sim {

namespace {

constexpr uint32_t kOddPixel = 0x10;
constexpr uint8_t kRopFill = 0xF0;
constexpr uint8_t kRopCopy = 0xCC;
constexpr uint8_t kRopKeep = 0xAA;

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The first pixel's physical address of one side of an operation.
uint32_t StartAddress(uint32_t address, uint32_t control) {
    return address + ((control & kOddPixel) ? 2 : 0);
}

}  // namespace

uint32_t Blitter::Read(uint32_t offset) const {
    if (offset == kStatus) return 0;  // operations finish at once: never busy
    return Reg(offset);
}

void Blitter::Write(uint32_t offset, uint32_t value) {
    if ((offset > kSourceStride && offset < kPatternControl) || offset > kStatus) {
        HardwareFault("unknown blitter register", "write of " + Hex(value) + " at offset " + Hex(offset));
        return;
    }
    regs_[offset / 4] = value;
    if (offset == kStatus && value == 1) Run();
}

bool Blitter::AreaInRam(const char* side, uint32_t address, int32_t stride, uint32_t w,
                        uint32_t h) {
    int64_t first = address;
    int64_t last = first + static_cast<int64_t>(stride) * (h - 1);
    int64_t low = first < last ? first : last;
    int64_t high = (first < last ? last : first) + 2 * static_cast<int64_t>(w);
    if (low >= 0 && PhysicalMemory::Contains(static_cast<uint64_t>(low),
                                             static_cast<uint64_t>(high - low)))
        return true;
    HardwareFault("blitter access outside physical RAM",
                  std::string(side) + " " + Hex(address) + ", stride " +
                      std::to_string(stride) + ", " + std::to_string(w) + " x " +
                      std::to_string(h) + " pixels (RAM is 0x2000000-0x3FFFFFF)");
    return false;
}

void Blitter::Run() {
    ++operations_;
    const uint32_t dstControl = Reg(kDestinationControl), srcControl = Reg(kSourceControl);
    const uint32_t pattern = Reg(kPatternControl), control = Reg(kControl);
    const uint32_t dst = Reg(kDestinationAddress), src = Reg(kSourceAddress);
    const uint32_t w = Reg(kSize2D) & 0xFFFF, h = Reg(kSize2D) >> 16;
    const uint8_t rop = control & 0xFF;
    const uint32_t mode = control & 0xFFFF;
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
    known = known && (dst & 3) == 0;
    if (!known) {
        HardwareFault("unknown blitter operation",
                      "destination control " + Hex(dstControl) + " address " + Hex(dst) +
                          ", source control " + Hex(srcControl) + " address " + Hex(src) +
                          ", pattern control " + Hex(pattern) + ", control " + Hex(control));
        return;
    }
    if (w == 0 || h == 0) return;

    const int32_t dstStride = static_cast<int32_t>(Reg(kDestinationStride));
    const uint32_t dstStart = StartAddress(dst, dstControl);
    if (!AreaInRam("destination", dstStart, dstStride, w, h)) return;
    PhysicalMemory& memory = PhysicalMemory::Instance();

    if (rop == kRopKeep) return;
    if (rop == kRopFill) {
        const uint16_t colour = Reg(kForeground) & 0xFFFF;
        for (uint32_t y = 0; y < h; ++y) {
            uint8_t* row = memory.At(dstStart + static_cast<int32_t>(y) * dstStride);
            for (uint32_t x = 0; x < w; ++x) Store16(row + 2 * x, colour);
        }
        return;
    }

    const int32_t srcStride = static_cast<int32_t>(Reg(kSourceStride));
    const uint32_t srcStart = StartAddress(src, srcControl);
    if (!AreaInRam("source", srcStart, srcStride, w, h)) return;
    const bool keyed = mode == 0xFCC;
    const uint16_t key = control >> 16;
    // Pixel by pixel in address order, as the hardware streams them.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = memory.At(dstStart + static_cast<int32_t>(y) * dstStride);
        const uint8_t* in = memory.At(srcStart + static_cast<int32_t>(y) * srcStride);
        for (uint32_t x = 0; x < w; ++x) {
            uint16_t pixel = Load16(in + 2 * x);
            if (!keyed || pixel != key) Store16(out + 2 * x, pixel);
        }
    }
}

}  // namespace sim
