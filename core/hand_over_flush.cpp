/*
 * Keeps up to 16 flush callbacks in a fixed array that is zero-initialised statically, and runs
 * them newest first.
 */
#include "core/hand_over_flush.h"

#include <cstdio>

namespace {

constexpr int kMaxFlushes = 16;
void (*Flushes[kMaxFlushes])();
int FlushCount = 0;

}  // namespace

bool AddHandOverFlush(void (*flush)()) {
    if (FlushCount == kMaxFlushes) return false;
    Flushes[FlushCount++] = flush;
    return true;
}

void RunHandOverFlushes() {
    for (int i = FlushCount - 1; i >= 0; --i) Flushes[i]();
    std::fflush(nullptr);
}
