// How long another process's main thread has run on a processor, as the
// kernel counts it (/proc/<pid>/task/<pid>/schedstat). The kernel brings the
// count of a thread that is running up to date only now and then (at a timer
// tick or when the thread leaves the processor), but each value it shows was
// the thread's exact run time at the moment it was taken.
#pragma once

#include <sys/types.h>

#include <cstdint>

class ThreadRunTime {
public:
    explicit ThreadRunTime(pid_t process);
    ~ThreadRunTime();
    ThreadRunTime(const ThreadRunTime&) = delete;
    ThreadRunTime& operator=(const ThreadRunTime&) = delete;

    // The run time in nanoseconds; false once the process has ended (or
    // when the kernel does not tell).
    bool Read(uint64_t* nanos) const;

private:
    int file_;
};
