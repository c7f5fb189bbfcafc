/*
 * Models the I2C register file and its bus memory. A mode write with the start bit begins a
 * transfer and queues the address step. Each control write with the done bit clear queues a byte
 * step after a completed one. The queued step happens on the next control read in CompleteStep,
 * which sets the memory pointer or loads data_.
 */
#include "sim/i2c_controller.h"

#include <cstring>

namespace sim {

namespace {
constexpr uint16_t kStartBit = 0x0020;
constexpr uint16_t kModeMask = 0x00C0;
constexpr uint16_t kMasterSend = 0x00C0;
constexpr uint16_t kMasterReceive = 0x0080;
}  // namespace

I2cController::I2cController() {
    // Leaves out the terminating NUL. The memory is zero-filled, so the byte after the text reads
    // 0 anyway.
    std::memcpy(memory_.data() + kIdentityAddress, kIdentity, sizeof kIdentity - 1);
}

uint16_t I2cController::Read(uint32_t offset) {
    switch (offset) {
        case kControl:
            CompleteStep();
            // The done bit reported comes from done_, whatever the program last wrote in that bit.
            return static_cast<uint16_t>((control_ & ~kStepDone) | (done_ ? kStepDone : 0));
        case kMode: return mode_;
        case kOwnAddress: return ownAddress_;
        case kData: return data_;
        default: return 0;
    }
}

void I2cController::Write(uint32_t offset, uint16_t value) {
    switch (offset) {
        case kControl:
            control_ = value;
            // Starts a step only after a completed one and during a transfer, so writes while a
            // step is pending queue nothing more.
            if (done_ && !(value & kStepDone) && transfer_ != Transfer::None) {
                done_ = false;
                step_ = Step::Byte;
            }
            break;
        case kMode:
            mode_ = value;
            if (value & kStartBit) {
                uint16_t direction = value & kModeMask;
                // Mode 0xF0 has the start bit and 0xF0 & 0xC0 = 0xC0, which is sending. 0xB0 &
                // 0xC0 = 0x80 is receiving. 0x90 lacks 0x20 and takes the stop branch.
                transfer_ = direction == kMasterSend      ? Transfer::Sending
                            : direction == kMasterReceive ? Transfer::Receiving
                                                          : Transfer::None;
                if (transfer_ != Transfer::None) {
                    done_ = false;
                    step_ = Step::Address;
                }
            } else {
                transfer_ = Transfer::None;
                step_ = Step::None;
                done_ = false;
            }
            break;
        case kOwnAddress: ownAddress_ = value; break;
        case kData: data_ = value; break;
        default: break;
    }
}

void I2cController::CompleteStep() {
    if (step_ == Step::None) return;
    uint8_t byte = static_cast<uint8_t>(data_);
    if (step_ == Step::Address) {
        // The low bit is masked off, so 0xA0 and 0xA1 both address the memory.
        addressed_ = (byte & 0xFE) == kMemoryBusAddress;
        bytesSent_ = 0;
    } else if (transfer_ == Transfer::Sending) {
        // Only the first two data bytes are used, as the pointer's high then low byte. Later sent
        // bytes are counted but not stored.
        if (addressed_ && bytesSent_ < 2) {
            pointer_ = bytesSent_ == 0 ? static_cast<uint16_t>(byte << 8)
                                       : static_cast<uint16_t>(pointer_ | byte);
        }
        ++bytesSent_;
    } else {
        // The pointer is taken modulo 256, so reading past 0xFF wraps to 0. With no device
        // addressed, reads give 0xFF.
        data_ = addressed_ ? memory_[pointer_++ % memory_.size()] : 0xFF;
    }
    step_ = Step::None;
    done_ = true;
}

}  // namespace sim
