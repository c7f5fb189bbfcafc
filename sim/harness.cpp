#include "sim/harness.h"

#include "sim/machine.h"

namespace sim {

void SetMmuCache(bool present, bool loadable) {
    Machine::Instance().Files().SetMmuCache(present, loadable);
}

}  // namespace sim
