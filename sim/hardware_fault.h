// Reports a use of the simulated hardware that the real hand-held would not
// survive or that the model does not know (a blit outside RAM, an unknown
// register combination). With VO2V_STRICT=1 the process aborts with the
// message, so tests fail loudly; otherwise the first report of each kind is
// printed to stderr and the caller skips the access.
#pragma once

#include <string>

namespace sim {

// `kind` groups reports for the once-only rule; `detail` says what happened.
void HardwareFault(const std::string& kind, const std::string& detail);

}  // namespace sim
