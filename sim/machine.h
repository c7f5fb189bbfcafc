// The simulated hand-held as a whole: its hardware blocks, wired together,
// and the one instance the platform seam works on.
#pragma once

#include <cstdint>

#include "sim/blitter.h"
#include "sim/device_clock.h"
#include "sim/device_files.h"
#include "sim/gpio_buttons.h"
#include "sim/system_registers.h"
#include "sim/touch_calibration.h"
#include "sim/touch_panel.h"

namespace sim {

class Machine {
public:
    static Machine& Instance();

    DeviceClock& Clock() { return clock_; }
    DeviceFiles& Files() { return files_; }
    SystemRegisters& Registers() { return registers_; }
    Blitter& Blit() { return blitter_; }
    GpioButtons& Buttons() { return buttons_; }
    TouchPanel& Touch() { return touch_; }
    CalibrationFile& Calibration() { return calibration_; }

    // Device time for a poll by the program (clock, register or device read).
    uint64_t Poll();
    // A sleep of the program.
    void Sleep(uint64_t micros);

private:
    Machine();

    DeviceClock clock_;
    DeviceFiles files_;
    SystemRegisters registers_;
    Blitter blitter_;
    GpioButtons buttons_;
    TouchPanel touch_;
    CalibrationFile calibration_;
};

}  // namespace sim
