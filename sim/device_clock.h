// The simulated hand-held's clock.
//
// Real: the host's time. A tight loop that polls the clock, a register or a
// device (the program's busy-waits) is slowed down with short sleeps, so a
// wait keeps no host core busy.
//
// Virtual: starts at a fixed date (2026-01-01 00:00:00 UTC) and moves only
// when the program looks at it: every poll on the main thread advances it by
// one microsecond and every sleep by its length, at once. Runs are fast and
// exactly repeatable. Threads other than the main one read the virtual clock
// without moving it and sleep for real, so they cannot disturb a run.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "sim/settings.h"

namespace sim {

class DeviceClock {
public:
    static constexpr int64_t kVirtualStartSeconds = 1767225600;  // 2026-01-01 00:00:00 UTC
    static constexpr uint64_t kVirtualPollStep = 1;              // microseconds

    explicit DeviceClock(ClockMode mode);

    ClockMode Mode() const { return mode_; }
    // Switches the clock; device time goes on from where it is.
    void SetMode(ClockMode mode);

    // Device time in microseconds since the machine started, for a poll by
    // the program: moves the virtual clock, throttles busy loops on the real one.
    uint64_t Poll();
    // Poll() for a read of the display status. On the real clock a read that
    // follows another within a few microseconds, with nothing else done in
    // between (a wait for the vertical-sync bit), sleeps until the bit next
    // changes: the wait then costs the host next to nothing.
    uint64_t PollSyncStatus();
    // The same without any side effect.
    uint64_t Peek() const;

    // Microseconds since 1970 on the device for a device time.
    int64_t WallMicros(uint64_t deviceTime) const;

    // Sleeps for the given time: advances the virtual clock (main thread),
    // or really sleeps.
    void Sleep(uint64_t micros);

    // Tells the busy-loop throttle that the program did something besides
    // polling (a register write): the polls so far were no busy wait.
    static void NoteActivity();

    bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

private:
    static uint64_t HostMonotonicMicros();
    static int64_t HostWallMicros();
    void ThrottleBusyLoop() const;

    ClockMode mode_;
    std::thread::id mainThread_;
    uint64_t realStart_;           // host monotonic time at device time 0
    int64_t wallOffset_;           // real clock: host wall minus host monotonic
    std::atomic<uint64_t> virtual_{0};
};

}  // namespace sim
