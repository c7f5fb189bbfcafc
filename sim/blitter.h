// The 2D blitter (register window at physical 0xE0020000, 32-bit registers).
// Writing 1 to the status register runs the operation at once from the
// register values, on the simulated physical memory, by the rules of
// sim/blit_operation.h; the status then reads 0 (not busy). A register
// combination it does not know, or an area outside RAM, is a hardware fault.
#pragma once

#include <array>
#include <cstdint>

#include "sim/blit_operation.h"

namespace sim {

class Blitter {
public:
    static constexpr uint32_t kPhysical = 0xE0020000;
    static constexpr uint32_t kSize = 0x100;

    uint32_t Read(uint32_t offset) const;
    void Write(uint32_t offset, uint32_t value);

    // How many operations have been started (for tests and tracing).
    uint64_t OperationCount() const { return operations_; }

    // The address that stands for this window in the program.
    void* Window() { return regs_.data(); }

private:
    void Run();

    std::array<uint32_t, kSize / 4> regs_{};
    uint64_t operations_ = 0;
};

}  // namespace sim
