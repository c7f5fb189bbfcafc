/*
 * Aborts with the message in strict settings; otherwise prints only the first report of each kind,
 * remembering the kinds in a set.
 */
#include "sim/hardware_fault.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "sim/settings.h"

namespace sim {

void HardwareFault(const std::string& kind, const std::string& detail) {
    if (CurrentSettings().strict) {
        std::fprintf(stderr, "vo2v: %s: %s\n", kind.c_str(), detail.c_str());
        std::fflush(stderr);
        std::abort();
    }
    static auto* reported = new std::set<std::string>;  // kept through exit handlers
    // A kind already reported returns without printing, so later details of that kind are lost.
    if (!reported->insert(kind).second) return;
    std::fprintf(stderr, "vo2v: %s: %s (further reports of this kind are not shown)\n",
                 kind.c_str(), detail.c_str());
}

}  // namespace sim
