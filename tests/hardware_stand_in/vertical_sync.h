// The display's vertical-sync bit as the hardware stand-in drives it, and
// when each of the program's flips comes against it.
//
// A flip is the display address turning from one frame buffer to the other.
// The stand-in looks at the address on every turn of its loop, just before
// each rise and each fall of the bit, and before it lets each blitter
// operation go. A frame end starts a blitter operation right after its flip,
// and the next flip waits until that operation is done, so no flip can pass
// unseen between two looks. Each flip is put in the phase of the bit in
// which it was first seen: one seen before a fall was written while the bit
// was up, one first seen after it came after the fall.
//
// The bit stays up for the interval's nominal 1.4 ms, and longer, until no
// flip that the program may have begun in it can still be on its way: a
// program that saw the bit rise writes the display address before anything
// else it does, and its frame end starts a blitter operation right after.
// So the bit falls once a flip has come in this interval, or the program
// has started a blitter operation or read the buttons since the rise, or
// the program has ended: however slow the emulated program, or busy the
// machine, a program that flips on the rise is then seen to flip inside the
// interval, and one that flips anywhere else is seen outside it. A program
// that shows none of these (it waits in a flip for the bit to fall, or
// loads) gets the fall once its main thread has run for 25 ms since the
// rise: its own run time, which does not grow while the machine keeps it
// waiting.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "tests/hardware_stand_in/thread_run_time.h"

class VerticalSync {
public:
    // The two frame buffers the display address turns between.
    static constexpr uint32_t kFrameBuffers[] = {0x03101000, 0x03381000};

    // `systemRegisters`: the mapped system-register window; `program`: the
    // process whose flips are watched; `buttonReads` tells how far the
    // program has read the buttons (false when that is not known).
    VerticalSync(volatile uint16_t* systemRegisters, pid_t program,
                 std::function<bool(uint64_t*)> buttonReads);

    // Looks at the display address now.
    void LookAtDisplayAddress(uint64_t now);
    // Looks at it before a blitter operation the program started is let go.
    void BeforeBlit(uint64_t now);

    // True when the bit is down and due to rise at `now`.
    bool RiseDue(uint64_t now) const;
    // Raises or lowers the bit when that is due; true when it did.
    bool Advance(uint64_t now);

    int Flips() const { return static_cast<int>(flips_.size()); }
    // One line for the refreshes, then one for each flip:
    //   flip <n> refresh <r> seen <us> us after the rise, inside the interval
    //   flip <n> refresh <r> seen <us> us after the rise, <us> us after the fall
    void Report(std::FILE* out) const;

private:
    struct Flip {
        int refresh;          // rises of the bit before it
        uint64_t afterRise;   // microseconds from the last rise to when it was seen
        bool inside;          // seen while the bit was up
        uint64_t afterFall;   // microseconds from the fall, when not inside
    };

    bool FallDue(uint64_t now);
    void SetBit(bool up);

    volatile uint16_t* const system_;
    const ThreadRunTime programRunTime_;
    const std::function<bool(uint64_t*)> buttonReads_;
    bool up_ = false;
    uint64_t lastRise_ = 0;
    uint64_t lastFall_ = 0;
    bool started_ = false;
    int refreshes_ = 0;
    int heldLonger_ = 0;  // intervals that waited past the nominal length
    uint32_t displayAddress_ = 0;
    std::vector<Flip> flips_;

    // What has shown, since the last rise, that no flip is on its way.
    bool flipSinceRise_ = false;
    bool blitSinceRise_ = false;
    bool readsAtRiseKnown_ = false;
    uint64_t readsAtRise_ = 0;
    bool runAtRiseKnown_ = false;
    uint64_t runAtRise_ = 0;
    bool runUpdated_ = false;  // a value of the run time taken after the rise
    uint64_t runUpdatedTo_ = 0;
};
