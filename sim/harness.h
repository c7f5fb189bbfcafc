// Test-facing controls of the simulated hand-held, for tests that drive the
// runtime on it. They act on the one machine of the process.
#pragma once

namespace sim {

// Whether "/dev/mmucache" exists and whether "/sbin/insmod mmucache.o" makes
// it appear. The default is present.
void SetMmuCache(bool present, bool loadable);

}  // namespace sim
