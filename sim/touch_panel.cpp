/*
 * Fills one pen event with the pressure and the calibrated raw coordinates, then the wall time
 * split into whole seconds and microseconds, copied in host byte order.
 */
#include "sim/touch_panel.h"

#include <cerrno>
#include <cstring>

namespace sim {

ssize_t TouchPanel::Read(void* buffer, size_t count, int64_t wallMicros,
                         const TouchCalibration& calibration) const {
    // A buffer shorter than one event fails; a larger one still receives only 16 bytes.
    if (count < kEventSize) {
        errno = EINVAL;
        return -1;
    }
    uint16_t head[4] = {static_cast<uint16_t>(down_ ? kPressure : 0), calibration.RawX(x_),
                        calibration.RawY(y_), 0};
    int32_t when[2] = {static_cast<int32_t>(wallMicros / 1000000),
                       static_cast<int32_t>(wallMicros % 1000000)};
    auto* out = static_cast<unsigned char*>(buffer);
    std::memcpy(out, head, sizeof head);
    std::memcpy(out + sizeof head, when, sizeof when);
    return kEventSize;
}

}  // namespace sim
