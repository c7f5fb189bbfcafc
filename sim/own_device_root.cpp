// Every test program and fuzz target on the simulated hand-held gets a device
// root of its own (VO2V_ROOT), under /tmp, before the simulated hand-held
// starts and reads the settings: CTest runs each test in a process of its own
// and many at once, the fuzz targets run side by side, and in one shared root
// one process's unpacked archive entries or card files would meet another's.
// The programs a test starts inherit it. Removed when the process that made
// it ends.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class OwnDeviceRoot {
public:
    OwnDeviceRoot() {
        // A root already given is kept: a test's own, or the one of the test
        // program that started this one again (a death test does).
        const char* given = std::getenv("VO2V_ROOT");
        if (given != nullptr && given[0] != '\0') return;
        char pattern[] = "/tmp/vo2v_root_XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;  // then the shared default stands
        path_ = pattern;
        owner_ = getpid();
        setenv("VO2V_ROOT", pattern, 1);
    }
    ~OwnDeviceRoot() {
        // Not from a child forked by a test that ends through exit().
        if (path_.empty() || getpid() != owner_) return;
        const std::string command = "rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0) return;
    }

private:
    std::string path_;
    pid_t owner_ = 0;
};

const OwnDeviceRoot kOwnDeviceRoot;

}  // namespace
