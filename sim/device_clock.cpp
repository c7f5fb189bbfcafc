#include "sim/device_clock.h"

#include <sys/time.h>
#include <time.h>

#include "sim/video_timing.h"

namespace sim {

namespace {

// Busy-loop throttle: polls that follow each other within kBusyGap
// microseconds, with nothing else done in between, form a busy loop. Once one
// has lasted more than kBusyPolls polls and kBusyFreeSpin microseconds, every
// further poll sleeps: kShortNap microseconds at first, kLongNap once the loop
// has lasted kShortNapSpan, never past the next edge of the vertical-sync bit
// (a flip must see it rise). Short bursts of polls (reading the buttons a few
// hundred times in a frame) are never slowed down.
constexpr uint64_t kBusyGap = 20;
constexpr int kBusyPolls = 64;
constexpr uint64_t kBusyFreeSpin = 200;
constexpr uint64_t kShortNap = 100;
constexpr uint64_t kShortNapSpan = 2000;
constexpr uint64_t kLongNap = 1000;

thread_local uint64_t busyLastPoll = 0;
thread_local uint64_t busyStart = 0;
thread_local int busyPolls = 0;

// Display-status reads in a row (any other poll or activity ends the row),
// and from how many on the reads sleep to the next edge of the bit.
thread_local int statusReads = 0;
constexpr int kStatusReadsBeforeSleep = 3;

void SleepHost(uint64_t micros) {
    struct timespec t;
    t.tv_sec = static_cast<time_t>(micros / 1000000);
    t.tv_nsec = static_cast<long>(micros % 1000000) * 1000;
    while (nanosleep(&t, &t) != 0) {
    }
}

}  // namespace

DeviceClock::DeviceClock(ClockMode mode)
    : mode_(mode),
      mainThread_(std::this_thread::get_id()),
      realStart_(HostMonotonicMicros()),
      wallOffset_(HostWallMicros() - static_cast<int64_t>(HostMonotonicMicros())) {}

uint64_t DeviceClock::HostMonotonicMicros() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

int64_t DeviceClock::HostWallMicros() {
    struct timeval t;
    gettimeofday(&t, nullptr);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
}

void DeviceClock::SetMode(ClockMode mode) {
    if (mode == mode_) return;
    if (mode == ClockMode::Virtual) {
        virtual_ = HostMonotonicMicros() - realStart_;
    } else {
        realStart_ = HostMonotonicMicros() - virtual_;
        wallOffset_ = HostWallMicros() - static_cast<int64_t>(HostMonotonicMicros());
    }
    mode_ = mode;
}

uint64_t DeviceClock::Peek() const {
    if (mode_ == ClockMode::Virtual) return virtual_;
    return HostMonotonicMicros() - realStart_;
}

uint64_t DeviceClock::Poll() {
    statusReads = 0;
    if (mode_ == ClockMode::Virtual) {
        if (OnMainThread()) return virtual_ += kVirtualPollStep;
        return virtual_;
    }
    ThrottleBusyLoop();
    return HostMonotonicMicros() - realStart_;
}

uint64_t DeviceClock::PollSyncStatus() {
    if (mode_ == ClockMode::Virtual) return Poll();
    const uint64_t now = HostMonotonicMicros();
    const bool inRow = statusReads > 0 && now - busyLastPoll <= kBusyGap;
    const int reads = inRow ? statusReads + 1 : 1;
    if (reads < kStatusReadsBeforeSleep) {
        const uint64_t deviceTime = Poll();
        statusReads = reads;
        return deviceTime;
    }
    SleepHost(MicrosToNextSyncEdge(now - realStart_));
    // The wait is over: the next read starts a new row.
    NoteActivity();
    statusReads = 0;
    busyLastPoll = HostMonotonicMicros();
    return busyLastPoll - realStart_;
}

void DeviceClock::ThrottleBusyLoop() const {
    uint64_t now = HostMonotonicMicros();
    if (now - busyLastPoll > kBusyGap) NoteActivity();
    if (busyPolls == 0) busyStart = now;
    ++busyPolls;
    if (busyPolls > kBusyPolls && now - busyStart > kBusyFreeSpin) {
        uint64_t nap = now - busyStart > kShortNapSpan ? kLongNap : kShortNap;
        uint64_t edge = MicrosToNextSyncEdge(now - realStart_);
        SleepHost(nap < edge ? nap : edge);
        now = HostMonotonicMicros();
    }
    busyLastPoll = now;
}

void DeviceClock::NoteActivity() {
    busyPolls = 0;
    statusReads = 0;
}

int64_t DeviceClock::WallMicros(uint64_t deviceTime) const {
    if (mode_ == ClockMode::Virtual)
        return kVirtualStartSeconds * 1000000 + static_cast<int64_t>(deviceTime);
    return static_cast<int64_t>(realStart_ + deviceTime) + wallOffset_;
}

void DeviceClock::Sleep(uint64_t micros) {
    if (mode_ == ClockMode::Virtual && OnMainThread())
        virtual_ += micros;
    else
        SleepHost(micros);
}

}  // namespace sim
