#include "platform/device_identity.h"

#include <fcntl.h>

#include <cstdint>
#include <cstring>

#include "platform/seam.h"
#include "platform/vo2v_screen.h"

namespace {

// I2C controller registers in the system register block.
constexpr uint32_t RegI2cControl = 0x0D00;
constexpr uint32_t RegI2cMode = 0x0D02;
constexpr uint32_t RegI2cOwnAddress = 0x0D04;
constexpr uint32_t RegI2cData = 0x0D06;

constexpr uint16_t StepDoneBit = 0x10;
constexpr uint16_t NextStep = 0xEF;  // control value that starts the next step
constexpr uint16_t ControlRelease = 0x40;  // control value after the stop
constexpr uint16_t ModeSetUp = 0x10;
constexpr uint16_t ModeSendStart = 0xF0;
constexpr uint16_t ModeReceiveStart = 0xB0;
constexpr uint16_t ModeStop = 0x90;
constexpr uint16_t OwnAddress = 0xA0;
constexpr uint16_t MemoryBusAddress = 0xA0;
constexpr uint16_t IdentityAddressHigh = 0x00;
constexpr uint16_t IdentityAddressLow = 0x20;
constexpr long MaxStatusReads = 10000000;

// The drive identity block and where its text starts.
constexpr unsigned long HdioObsoleteIdentity = 0x0307;
constexpr size_t DriveIdBlockSize = 512;
constexpr size_t DriveIdTextOffset = 40;

const char* const UnknownIdentity = "FA17ED";

void WriteI2c(uint32_t reg, uint16_t value) { seam::WriteRegister16(SystemRegs, reg, value); }

// Sends or receives: starts the next step and waits for it.
bool Step() {
    WriteI2c(RegI2cControl, NextStep);
    return WaitI2cStatus() == 1;
}

// The exchange up to the last byte: 1 when all bytes arrived.
bool Exchange(char* buffer) {
    WriteI2c(RegI2cData, MemoryBusAddress);
    WriteI2c(RegI2cMode, ModeSendStart);
    if (!WaitI2cStatus()) return false;
    WriteI2c(RegI2cData, IdentityAddressHigh);
    if (!Step()) return false;
    WriteI2c(RegI2cData, IdentityAddressLow);
    if (!Step()) return false;
    WriteI2c(RegI2cData, MemoryBusAddress);
    WriteI2c(RegI2cMode, ModeReceiveStart);
    if (!Step()) return false;
    for (int i = 0; i < kDeviceIdLength; ++i) {
        if (!Step()) return false;
        buffer[i] = static_cast<char>(seam::ReadRegister16(SystemRegs, RegI2cData) & 0xFF);
        buffer[i + 1] = '\0';
    }
    return true;
}

// The text of the drive identity block, or "FA17ED".
DynString DriveIdentity() {
    const int fd = seam::OpenDevice("/dev/hda", O_RDONLY | O_NONBLOCK);
    if (fd < 0) return DynString(UnknownIdentity);
    unsigned char block[DriveIdBlockSize + 1] = {};
    const bool read = seam::IoctlDevice(fd, HdioObsoleteIdentity, block) == 0;
    seam::CloseDevice(fd);
    if (!read) return DynString(UnknownIdentity);
    // Bounded by the block: the extra byte after it is always NUL.
    return DynString(reinterpret_cast<const char*>(block + DriveIdTextOffset));
}

}  // namespace

int WaitI2cStatus() {
    for (long reads = 0; reads < MaxStatusReads; ++reads) {
        if (seam::ReadRegister16(SystemRegs, RegI2cControl) & StepDoneBit) return 1;
    }
    return 0;
}

int ReadDeviceId(char* buffer) {
    buffer[0] = '\0';
    if (SystemRegs == nullptr) return 0;
    WriteI2c(RegI2cControl, NextStep);
    WriteI2c(RegI2cOwnAddress, OwnAddress);
    WriteI2c(RegI2cMode, ModeSetUp);
    const bool complete = Exchange(buffer);
    WriteI2c(RegI2cMode, ModeStop);
    WriteI2c(RegI2cControl, NextStep);
    seam::USleep(10000);
    WriteI2c(RegI2cControl, ControlRelease);
    WriteI2c(RegI2cMode, 0);
    return complete ? 1 : 0;
}

DynString DeviceIdentity() {
    char buffer[kDeviceIdBufferSize] = {};
    if (ReadDeviceId(buffer) == 1) return DynString(buffer);
    return DriveIdentity();
}
