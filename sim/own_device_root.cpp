// Every test program and fuzz target on the simulated hand-held gets a device
// root of its own (VO2V_ROOT), in the process's temporary folder
// (sim/process_temp_folders.h), before the simulated hand-held starts and
// reads the settings: CTest runs each test in a process of its own and many
// at once, the fuzz targets run side by side, and in one shared root one
// process's unpacked archive entries or card files would meet another's.
// The programs a test starts inherit it. It goes with the process's folder.
#include <cstdlib>
#include <string>

#include "sim/process_temp_folders.h"

namespace {

const bool kOwnDeviceRoot = [] {
    // A root already given is kept: a test's own, or the one of the test
    // program that started this one again (a death test does).
    const char* given = std::getenv("VO2V_ROOT");
    if (given != nullptr && given[0] != '\0') return false;
    const std::string root = MakeTempFolder("root");
    if (root.empty()) return false;  // then the shared default stands
    setenv("VO2V_ROOT", root.c_str(), 1);
    return true;
}();

}  // namespace
