// The system-on-chip's I2C controller (system registers 0x0D00-0x0D06) with
// the one device on its bus: a small memory at bus address 0xA0 holding the
// hand-held's identity text from memory address 0x0020 on.
//
// Registers: 0x0D00 control (bit 0x10: a transfer step has completed; writing
// the control with that bit clear starts the next step), 0x0D02 mode and
// start/stop (0xF0 start sending, 0xB0 start receiving, 0x90 stop), 0x0D04 own
// address, 0x0D06 data. A step completes when the control register is next
// read, as the hardware finishes it while the program goes on to wait.
// Sending: the first byte after a start is the bus address, the next two set
// the memory address (high, low). Receiving: each step reads the next byte.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

class I2cController {
public:
    static constexpr uint32_t kControl = 0x0D00;
    static constexpr uint32_t kMode = 0x0D02;
    static constexpr uint32_t kOwnAddress = 0x0D04;
    static constexpr uint32_t kData = 0x0D06;
    static constexpr uint16_t kStepDone = 0x0010;
    static constexpr uint8_t kMemoryBusAddress = 0xA0;
    static constexpr uint16_t kIdentityAddress = 0x0020;
    static constexpr char kIdentity[] = "VO2V-SIM-0000-0001";

    I2cController();

    static bool Handles(uint32_t offset) { return offset >= kControl && offset <= kData; }
    uint16_t Read(uint32_t offset);
    void Write(uint32_t offset, uint16_t value);

private:
    enum class Transfer { None, Sending, Receiving };
    enum class Step { None, Address, Byte };

    void CompleteStep();

    std::array<uint8_t, 256> memory_{};
    uint16_t control_ = 0, mode_ = 0, ownAddress_ = 0, data_ = 0;
    Transfer transfer_ = Transfer::None;
    Step step_ = Step::None;  // the step under way, completed at the next control read
    bool done_ = false;
    bool addressed_ = false;  // the memory answered the bus address
    int bytesSent_ = 0;       // data bytes sent since the address
    uint16_t pointer_ = 0;    // the memory's address counter
};

}  // namespace sim
