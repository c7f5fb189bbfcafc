// Every test program and fuzz target on the simulated hand-held gets a device
// root of its own (VO2V_ROOT), in the process's temporary folder
// (sim/process_temp_folders.h), before the simulated hand-held starts and
// reads the settings: CTest runs each test in a process of its own and many
// at once, the fuzz targets run side by side, and in one shared root one
// process's unpacked archive entries or card files would meet another's.
// It goes with the process's folder.
//
// A root made here is also named in VO2V_AUTOMATIC_ROOT, so that the
// programs the process starts can tell it from one the user gave. A test
// program's children keep it: the test waits for them, and a death test or
// a card program must see the files the test put there. A fuzz target
// (compiled with VO2V_DEVICE_ROOT_OF_EACH_PROCESS) makes one of its own
// instead: libFuzzer's -jobs and -fork workers run side by side and may
// outlive the process that started them, whose folder, root and all, is
// swept once it is gone. A root the user gives is kept by every process.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/process_temp_folders.h"

namespace {

const char kAutomaticRoot[] = "VO2V_AUTOMATIC_ROOT";

#ifdef VO2V_DEVICE_ROOT_OF_EACH_PROCESS
const bool kKeepsInheritedRoot = false;
#else
const bool kKeepsInheritedRoot = true;
#endif

const bool kOwnDeviceRoot = [] {
    const char* given = std::getenv("VO2V_ROOT");
    if (given != nullptr && given[0] != '\0') {
        const char* automatic = std::getenv(kAutomaticRoot);
        const bool inherited = automatic != nullptr && std::strcmp(given, automatic) == 0;
        if (!inherited || kKeepsInheritedRoot) return false;
    }
    const std::string root = MakeTempFolder("root");
    if (root.empty()) EndForUnusableTempFiles(errno);
    setenv("VO2V_ROOT", root.c_str(), 1);
    setenv(kAutomaticRoot, root.c_str(), 1);
    return true;
}();

}  // namespace
