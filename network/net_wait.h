// A wait for something the network thread does: a fixed number of short
// sleeps, checked between them. On the hand-held each sleep lasts at least a
// scheduler tick (10 ms), so that 250 of them give the thread 2.5 s; on a
// modern kernel the same sleep lasts a fraction of a millisecond, and a busy
// machine can keep the thread from running for longer than all the sleeps
// together, making a join or a query fail with the host alive. The wait
// therefore also lasts at least kMinimum of wall time.
#pragma once

#include <chrono>

#include "network/net_sleep.h"

class NetWait {
public:
    static constexpr std::chrono::milliseconds kMinimum{250};

    NetWait(int sleeps, long nanoseconds) : sleeps_(sleeps), nanoseconds_(nanoseconds) {}

    // Sleeps once; false, without sleeping, once the sleeps are all taken and
    // the minimum time has passed.
    bool sleep() {
        if (taken_ >= sleeps_ && std::chrono::steady_clock::now() - start_ >= kMinimum) return false;
        NetSleep(nanoseconds_);
        ++taken_;
        return true;
    }

private:
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    const int sleeps_;
    const long nanoseconds_;
    int taken_ = 0;
};
