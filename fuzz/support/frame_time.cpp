#include "fuzz/support/frame_time.h"

#include <cmath>
#include <cstdint>

#include "graphics/opengl_rainbows.h"
#include "sim/harness.h"
#include "sim/video_timing.h"

namespace {

// Polls a flip may make before its wait for the bit (time, input, blitter).
constexpr uint64_t kPollsBeforeSyncWait = 200;
constexpr uint64_t kRefreshesPerSecond = 60;

}  // namespace

void SpendFramePeriod() {
    const OpenGLRainbows* device = DeviceInstance;
    const double periodMs = device != nullptr && device->framePeriod > 0 ? device->framePeriod : 0;
    const uint64_t now = sim::DeviceTime();
    const uint64_t earliest = now + static_cast<uint64_t>(std::ceil(periodMs * 1000)) + kPollsBeforeSyncWait;
    // The refreshes start at the multiples of 1/60 s: the first one at or
    // after `earliest`, in whole microseconds.
    const uint64_t refresh = (earliest * kRefreshesPerSecond + sim::kRefreshPeriodScaled - 1) /
                             sim::kRefreshPeriodScaled;
    const uint64_t rise = (refresh * sim::kRefreshPeriodScaled + kRefreshesPerSecond - 1) / kRefreshesPerSecond;
    sim::AdvanceClock(rise - kPollsBeforeSyncWait - now);
}
