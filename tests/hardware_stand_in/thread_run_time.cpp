#include "tests/hardware_stand_in/thread_run_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

ThreadRunTime::ThreadRunTime(pid_t process) {
    const std::string path =
        "/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/schedstat";
    file_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

ThreadRunTime::~ThreadRunTime() {
    if (file_ >= 0) close(file_);
}

bool ThreadRunTime::Read(uint64_t* nanos) const {
    // The first of its three numbers; reading from the start again makes
    // the kernel write them anew.
    char text[96];
    const ssize_t n = file_ < 0 ? -1 : pread(file_, text, sizeof text - 1, 0);
    if (n <= 0) return false;
    text[n] = '\0';
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // A kernel that keeps no such count shows 0.
    if (end == text || value == 0) return false;
    *nanos = value;
    return true;
}
