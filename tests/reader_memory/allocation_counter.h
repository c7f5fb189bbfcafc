// The bytes this test program holds through operator new, counted by its own
// replacement of the global operator new and delete (which take their blocks
// from malloc, so the sanitizers still watch them). Allocations made with
// malloc directly, as libpng does, are not counted.
#pragma once

#include <cstdint>

namespace allocation_counter {

// Starts a new peak at what is held now, and a new count of what is taken.
void StartPeak();
// The most held at any moment since StartPeak, above what was held then.
int64_t PeakSinceStart();
// All the bytes taken since StartPeak, whether given back since or not.
int64_t TakenSinceStart();

// The peak while `run` runs.
template <class Run>
int64_t PeakOf(Run run) {
    StartPeak();
    run();
    return PeakSinceStart();
}

// All the bytes taken while `run` runs.
template <class Run>
int64_t TakenBy(Run run) {
    StartPeak();
    run();
    return TakenSinceStart();
}

}  // namespace allocation_counter
