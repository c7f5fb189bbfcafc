// The simulated hand-held as a whole: its hardware blocks wired together,
// the presenter, and the input script or host input that drives it. The one
// instance lives for the whole process (it is never destroyed, so exit
// handlers of the program may still use the hardware).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/blitter.h"
#include "sim/device_clock.h"
#include "sim/device_files.h"
#include "sim/display.h"
#include "sim/gpio_buttons.h"
#include "sim/host_window.h"
#include "sim/input_script.h"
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
    Display& Screen() { return display_; }
    GpioButtons& Buttons() { return buttons_; }
    TouchPanel& Touch() { return touch_; }
    CalibrationFile& Calibration() { return calibration_; }

    // Device time for a poll by the program (clock, register or device
    // read); on the main thread the refreshes and script commands due by
    // then happen first.
    uint64_t Poll();
    // Poll() for a read of the display status (see DeviceClock::PollSyncStatus).
    uint64_t PollSyncStatus();
    // A sleep of the program.
    void Sleep(uint64_t micros);
    // Lets the host window's keyboard and mouse reach the devices (called
    // on each frame and from button and touch reads; rate-limited by the
    // window).
    void PumpHostInput();
    // A read of the buttons or the pen: host input first; headless without a
    // script, where nothing can ever come, said once (unless headless was
    // asked for).
    void OnInputRead();

    // Replaces the input script; its times count from the current device time.
    void RunScript(const InputScript& script);
    // Writes the frame shown now as PNG; a relative path is taken from the
    // folder the process was started in. False when it cannot be written.
    bool CaptureShownFrame(const std::string& path);

private:
    // The refreshes and script commands due by a poll's device time.
    uint64_t AfterPoll(uint64_t now);
    Machine();
    void RunDueCommands(uint64_t now);

    DeviceClock clock_;
    DeviceFiles files_;
    SystemRegisters registers_;
    Blitter blitter_;
    Display display_;
    GpioButtons buttons_;
    TouchPanel touch_;
    CalibrationFile calibration_;
    std::unique_ptr<HostWindow> window_;  // null when headless
    std::unique_ptr<InputScript> script_;  // null when host input drives the run
    std::string scriptName_;  // VO2V_INPUT until its end without exit is told
    std::string launchFolder_;
    bool withoutInputUntold_ = false;  // a read that no input can reach is yet to be said
};

}  // namespace sim
