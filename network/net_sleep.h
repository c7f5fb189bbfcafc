// The waits of a network session: one nanosleep of a fixed length.
#pragma once

#include <ctime>

inline void NetSleep(long nanoseconds) {
    const timespec request{0, nanoseconds};
    nanosleep(&request, nullptr);
}
