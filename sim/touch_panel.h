// "/dev/touchscreen/wm97xx": every read returns one 16-byte event at once and
// never blocks: {u16 pressure (0 = pen up), u16 raw x, u16 raw y, u16 unused,
// i32 seconds, i32 microseconds}. The raw values are made from the pen's
// screen pixel by inverting the calibration in force.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "sim/touch_calibration.h"

namespace sim {

class TouchPanel {
public:
    static constexpr size_t kEventSize = 16;
    static constexpr uint16_t kPressure = 500;

    void SetPen(bool down, int x, int y) {
        down_ = down;
        x_ = x;
        y_ = y;
    }
    bool PenDown() const { return down_; }
    int PenX() const { return x_; }
    int PenY() const { return y_; }

    // read(2) of the device at a device wall time (microseconds since 1970);
    // -1 with EINVAL when the buffer cannot hold an event.
    ssize_t Read(void* buffer, size_t count, int64_t wallMicros,
                 const TouchCalibration& calibration) const;

private:
    bool down_ = false;
    int x_ = 160, y_ = 120;
};

}  // namespace sim
