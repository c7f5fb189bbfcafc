// The simulated hand-held's physical RAM above 32 MB: one 32 MB block standing
// for physical 0x02000000-0x03FFFFFF. The upper-memory pool and both frame
// buffers are windows into it, so the program and the blitter see the same
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

class PhysicalMemory {
public:
    static constexpr uint32_t kBase = 0x02000000;
    static constexpr uint32_t kSize = 0x02000000;

    static PhysicalMemory& Instance();

    // True when [physical, physical + length) lies wholly inside the block.
    static bool Contains(uint64_t physical, uint64_t length) {
        return physical >= kBase && length <= kSize && physical - kBase <= kSize - length;
    }

    // Host address of a physical address inside the block (no check).
    uint8_t* At(uint32_t physical) { return bytes_ + (physical - kBase); }
    uint8_t* Bytes() { return bytes_; }

private:
    PhysicalMemory();
    uint8_t* bytes_;
};

}  // namespace sim
