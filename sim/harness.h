// Test-facing controls of the simulated hand-held, for tests that drive the
// runtime on it. They act on the one machine of the process, on the main
// thread.
//
//   SetMmuCache(false, false);       "/dev/mmucache" missing for good
//   SetClockMode(ClockMode::Virtual); fast, repeatable device time
//   SetButtons(GpioButtons::kB);     the button word "/dev/GPIO" reads
//   SetTouch(true, 10, 20);          pen down at screen pixel 10,20
//   AdvanceClock(17000);             a refresh later: the flip is shown
//   ShownFrame();                    the 320 x 240 RGB565 frame on display
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/gpio_buttons.h"
#include "sim/settings.h"

namespace sim {

// Whether "/dev/mmucache" exists and whether "/sbin/insmod mmucache.o" makes
// it appear. The default is present.
void SetMmuCache(bool present, bool loadable);

// Switches between the real and the virtual clock; device time goes on.
void SetClockMode(ClockMode mode);
// Device time in microseconds since the process started (no side effect).
uint64_t DeviceTime();
// Moves device time on (virtual clock: at once; real clock: by sleeping);
// refreshes and script commands due meanwhile happen.
void AdvanceClock(uint64_t micros);

// The button word (bits as GpioButtons names them) and the touch pen.
void SetButtons(uint32_t word);
void SetTouch(bool down, int x, int y);

// Makes the touch panel follow another calibration file (by default the
// root's etc/pointercal), so that tests running side by side do not share it.
void UseCalibrationFile(const std::string& path);

// Runs an input script (text as in a VO2V_INPUT file) with its times counted
// from now; false with a message when it does not parse.
bool RunInputScript(const std::string& text, std::string* error);

// The display: refreshes so far, the address latched at the last one, the
// frame shown (320 x 240 RGB565) and that frame as a PNG file.
uint64_t RefreshCount();
uint32_t ShownAddress();
std::vector<uint16_t> ShownFrame();
bool CaptureShownFrame(const std::string& pngPath);

// The CPU clock the PLL register sets (MHz), a system register's stored
// value, the blitter operations started so far.
double CpuClockMhz();
uint16_t PeekSystemRegister(uint32_t offset);
uint64_t BlitterOperations();

// The host address of simulated physical RAM (0x02000000-0x03FFFFFF);
// null outside it.
uint8_t* PhysicalToHost(uint32_t physical);

}  // namespace sim
