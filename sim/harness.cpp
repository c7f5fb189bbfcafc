/*
 * Small functions for tests and tools, each forwarding to one part of the Machine singleton:
 * files, clock, buttons, touch, calibration, input scripts, screen, system registers, blitter and
 * physical memory.
 */
#include "sim/harness.h"

#include "sim/machine.h"
#include "sim/physical_memory.h"

namespace sim {

void SetMmuCache(bool present, bool loadable) {
    Machine::Instance().Files().SetMmuCache(present, loadable);
}

// Device time goes on from where it is when the mode changes.
void SetClockMode(ClockMode mode) { Machine::Instance().Clock().SetMode(mode); }

// Peek rather than Poll, so asking the time neither moves the virtual clock nor counts as a
// busy-loop poll.
uint64_t DeviceTime() { return Machine::Instance().Clock().Peek(); }

void AdvanceClock(uint64_t micros) { Machine::Instance().Sleep(micros); }

void SetButtons(uint32_t word) { Machine::Instance().Buttons().SetWord(word); }

void SetTouch(bool down, int x, int y) { Machine::Instance().Touch().SetPen(down, x, y); }

void UseCalibrationFile(const std::string& path) {
    // Replaces the machine's calibration with one built from the file at `path`.
    Machine::Instance().Calibration() = CalibrationFile(path);
}

bool RunInputScript(const std::string& text, std::string* error) {
    InputScript script;
    // When parsing fails, nothing runs and `error` holds Parse's message.
    if (!InputScript::Parse(text, &script, error)) return false;
    Machine::Instance().RunScript(script);
    return true;
}

uint64_t RefreshCount() { return Machine::Instance().Screen().Refreshes(); }

uint32_t ShownAddress() { return Machine::Instance().Screen().LatchedAddress(); }

// Returns a copy, so later refreshes do not change what the caller holds.
std::vector<uint16_t> ShownFrame() { return Machine::Instance().Screen().ShownFrame(); }

bool CaptureShownFrame(const std::string& pngPath) {
    return Machine::Instance().CaptureShownFrame(pngPath);
}

double CpuClockMhz() { return Machine::Instance().Registers().CpuClockMhz(); }

uint16_t PeekSystemRegister(uint32_t offset) {
    // Clearing bit 0 reads the 16-bit register holding an odd offset, e.g. 0x13 reads 0x12.
    return Machine::Instance().Registers().Peek(offset & 0xFFFE);
}

uint64_t BlitterOperations() { return Machine::Instance().Blit().OperationCount(); }

uint8_t* PhysicalToHost(uint32_t physical) {
    // Only the first byte is checked, so a caller reading further must stay inside RAM itself;
    // null outside it.
    return PhysicalMemory::Contains(physical, 1) ? PhysicalMemory::Instance().At(physical)
                                                  : nullptr;
}

}  // namespace sim
