/*
 * Keeps the register window as words in regs_. Write stores a value; a 1 written to status makes
 * Run wrap the simulated memory as a PhysicalRam and hand the registers to RunBlitOperation, which
 * turns a refusal into a HardwareFault.
 */
#include "sim/blitter.h"

#include <cstdio>

#include "sim/hardware_fault.h"
#include "sim/physical_memory.h"

namespace sim {

uint32_t Blitter::Read(uint32_t offset) const {
    if (offset == kStatus) return 0;  // operations finish at once: never busy
    return regs_[offset / 4];
}

void Blitter::Write(uint32_t offset, uint32_t value) {
    // Offsets in the gap above the source stride (e.g. 0x18) and past status are refused and not
    // stored.
    if ((offset > kSourceStride && offset < kPatternControl) || offset > kStatus) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "write of 0x%X at offset 0x%X", value, offset);
        HardwareFault("unknown blitter register", detail);
        return;
    }
    regs_[offset / 4] = value;
    // The stored 1 stays in regs_, but Read reports status as 0.
    if (offset == kStatus && value == 1) Run();
}

void Blitter::Run() {
    ++operations_;
    const PhysicalRam ram{PhysicalMemory::Instance().Bytes(), PhysicalMemory::kBase, PhysicalMemory::kSize};
    BlitFault fault;
    if (!RunBlitOperation(regs_.data(), ram, &fault)) HardwareFault(fault.kind, fault.detail);
}

}  // namespace sim
