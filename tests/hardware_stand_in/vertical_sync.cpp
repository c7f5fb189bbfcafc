#include "tests/hardware_stand_in/vertical_sync.h"

#include <utility>

#include "sim/system_registers.h"
#include "sim/video_timing.h"

namespace {

using sim::SystemRegisters;

// The nominal phases of a refresh, in microseconds.
constexpr uint64_t kIntervalMicros = sim::kVerticalSyncScaled / 60;
constexpr uint64_t kRestMicros = (sim::kRefreshPeriodScaled - sim::kVerticalSyncScaled) / 60;

// The main thread's run time after which a flip the program began on the
// rise has long been written. The write follows the read that saw the bit up
// within a few instructions, but the run time the kernel counts can grow by
// some milliseconds without the emulated program getting on (in a virtual
// machine, a processor taken away by the host still counts as running):
// 2 ms here let a flip through after the fall about once in 600 intervals
// on a loaded machine.
constexpr uint64_t kFlipRunNanos = 25000000;

bool IsFrameBuffer(uint32_t address) {
    return address == VerticalSync::kFrameBuffers[0] || address == VerticalSync::kFrameBuffers[1];
}

}  // namespace

VerticalSync::VerticalSync(volatile uint16_t* systemRegisters, pid_t program,
                           std::function<bool(uint64_t*)> buttonReads)
    : system_(systemRegisters), programRunTime_(program), buttonReads_(std::move(buttonReads)) {}

void VerticalSync::LookAtDisplayAddress(uint64_t now) {
    const uint32_t address = static_cast<uint32_t>(system_[SystemRegisters::kDisplayAddressHigh / 2]) << 16 |
                             system_[SystemRegisters::kDisplayAddressLow / 2];
    if (address == displayAddress_) return;
    // The display's open sets the address a half at a time: only a turn
    // from one frame buffer to the other is a flip.
    if (IsFrameBuffer(displayAddress_) && IsFrameBuffer(address)) {
        const bool fallen = !up_ && refreshes_ > 0;
        flips_.push_back({refreshes_, refreshes_ > 0 ? now - lastRise_ : 0, up_, fallen ? now - lastFall_ : 0});
        if (up_) flipSinceRise_ = true;
    }
    displayAddress_ = address;
}

void VerticalSync::BeforeBlit(uint64_t now) {
    LookAtDisplayAddress(now);
    if (up_) blitSinceRise_ = true;
}

bool VerticalSync::RiseDue(uint64_t now) const { return !up_ && (!started_ || now - lastFall_ >= kRestMicros); }

bool VerticalSync::FallDue(uint64_t now) {
    if (!up_ || now - lastRise_ < kIntervalMicros) return false;
    if (flipSinceRise_ || blitSinceRise_ || !runAtRiseKnown_) return true;
    uint64_t reads = 0;
    if (readsAtRiseKnown_ && buttonReads_(&reads) && reads != readsAtRise_) return true;
    uint64_t run = 0;
    if (!programRunTime_.Read(&run)) return true;  // the program has ended
    // The value read at the rise may be old by up to a tick; the first new
    // one is the thread's run time at a moment after the rise.
    if (!runUpdated_) {
        if (run == runAtRise_) return false;
        runUpdated_ = true;
        runUpdatedTo_ = run;
        return false;
    }
    return run - runUpdatedTo_ >= kFlipRunNanos;
}

bool VerticalSync::Advance(uint64_t now) {
    if (RiseDue(now)) {
        LookAtDisplayAddress(now);
        SetBit(true);
        started_ = true;
        lastRise_ = now;
        ++refreshes_;
        flipSinceRise_ = blitSinceRise_ = runUpdated_ = false;
        runAtRiseKnown_ = programRunTime_.Read(&runAtRise_);
        readsAtRiseKnown_ = buttonReads_(&readsAtRise_);
        return true;
    }
    if (FallDue(now)) {
        LookAtDisplayAddress(now);
        SetBit(false);
        if (now - lastRise_ >= 2 * kIntervalMicros) ++heldLonger_;
        lastFall_ = now;
        return true;
    }
    return false;
}

void VerticalSync::SetBit(bool up) {
    volatile uint16_t& status = system_[SystemRegisters::kDisplayStatus / 2];
    status = up ? status | SystemRegisters::kVerticalSyncBit
                : static_cast<uint16_t>(status & ~SystemRegisters::kVerticalSyncBit);
    up_ = up;
}

void VerticalSync::Report(std::FILE* out) const {
    std::fprintf(out, "refreshes %d (%d held up for twice the nominal interval or longer)\n", refreshes_,
                 heldLonger_);
    for (size_t i = 0; i < flips_.size(); ++i) {
        const Flip& flip = flips_[i];
        std::fprintf(out, "flip %zu refresh %d seen %llu us after the rise, ", i + 1, flip.refresh,
                     static_cast<unsigned long long>(flip.afterRise));
        if (flip.inside)
            std::fprintf(out, "inside the interval\n");
        else
            std::fprintf(out, "%llu us after the fall\n", static_cast<unsigned long long>(flip.afterFall));
    }
}
