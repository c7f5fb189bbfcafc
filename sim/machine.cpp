#include "sim/machine.h"

#include "sim/fixed_paths.h"
#include "sim/settings.h"

namespace sim {

Machine::Machine()
    : clock_(CurrentSettings().clock),
      calibration_(HostPathFor(CurrentSettings().root, "/etc/pointercal")) {}

Machine& Machine::Instance() {
    static Machine machine;
    return machine;
}

uint64_t Machine::Poll() { return clock_.Poll(); }

void Machine::Sleep(uint64_t micros) {
    clock_.Sleep(micros);
    Poll();
}

namespace {
// The machine starts with the process, so device time counts from there and
// the main thread is the one that runs the static initialisers.
const bool started = (Machine::Instance(), true);
}  // namespace

}  // namespace sim
