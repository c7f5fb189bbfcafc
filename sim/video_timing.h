// The display's timing: 60 refreshes a second. Each period starts with the
// vertical-sync interval (the status bit 0x0010 is set), about 1.4 ms long;
// the refresh, when the controller latches the display address and starts
// showing the frame buffer there, is the end of that interval.
#pragma once

#include <cstdint>

namespace sim {

// Device time is in microseconds; times 60 it counts 1,000,000 per period.
constexpr uint64_t kRefreshPeriodScaled = 1000000;
constexpr uint64_t kVerticalSyncScaled = 84000;  // 1.4 ms of the 16.67 ms period

inline bool InVerticalSync(uint64_t deviceTime) {
    return (deviceTime * 60) % kRefreshPeriodScaled < kVerticalSyncScaled;
}

// How many refreshes have happened up to and including `deviceTime`.
inline uint64_t RefreshCount(uint64_t deviceTime) {
    uint64_t scaled = deviceTime * 60;
    return scaled < kVerticalSyncScaled ? 0
                                        : (scaled - kVerticalSyncScaled) / kRefreshPeriodScaled + 1;
}

// Microseconds from a device time to the next rise or fall of the
// vertical-sync bit (at least 1).
inline uint64_t MicrosToNextSyncEdge(uint64_t deviceTime) {
    uint64_t phase = (deviceTime * 60) % kRefreshPeriodScaled;
    uint64_t edge = phase < kVerticalSyncScaled ? kVerticalSyncScaled : kRefreshPeriodScaled;
    return (edge - phase + 59) / 60;
}

}  // namespace sim
