// The program's limit on open descriptors, lowered by the tests that run a
// process short of descriptors.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <vector>

inline bool SetDescriptorLimit(rlim_t limit) {
    rlimit limits{};
    if (::getrlimit(RLIMIT_NOFILE, &limits) != 0) return false;
    limits.rlim_cur = std::min(limit, limits.rlim_max);
    return ::setrlimit(RLIMIT_NOFILE, &limits) == 0;
}

// The lowest descriptor numbers not open now, `count` of them: with the limit
// at the last of them + 1, the program can open exactly `count` more.
inline std::vector<int> FreeDescriptors(int count) {
    std::vector<int> free;
    for (int fd = 0; static_cast<int>(free.size()) < count; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) free.push_back(fd);
    }
    return free;
}
