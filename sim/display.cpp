/*
 * Update compares the refresh count at the device time with the last one seen. Only when it moved
 * does it latch the address and copy the frame from physical memory, or black.
 */
#include "sim/display.h"

#include <algorithm>
#include <cstring>

#include "sim/physical_memory.h"
#include "sim/video_timing.h"

namespace sim {

bool Display::Update(uint64_t deviceTime, uint32_t displayAddress) {
    uint64_t count = RefreshCount(deviceTime);
    // Several refreshes since the last call become one copy with the current address.
    if (count == refreshes_) return false;
    refreshes_ = count;
    latched_ = displayAddress;
    if (PhysicalMemory::Contains(latched_, kFrameBytes))
        std::memcpy(frame_.data(), PhysicalMemory::Instance().At(latched_), kFrameBytes);
    else
        std::fill(frame_.begin(), frame_.end(), 0);
    return true;
}

}  // namespace sim
