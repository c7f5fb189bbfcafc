// Threads and mutexes of the netio library. They need no Startup().
#pragma once

#include <pthread.h>

namespace netio {

using ThreadBody = void* (*)(void* argument);

struct Thread {
    pthread_t handle{};
};

// Starts `body(argument)` on a new thread. A thread that is not joinable
// releases its resources itself when it ends. False (kThreadFailed) when the
// thread cannot be created; `thread` may be null.
bool StartThread(ThreadBody body, void* argument, bool joinable, Thread* thread);

// Waits for a joinable thread to end.
bool JoinThread(const Thread& thread);

// An error-checking mutex: a second lock by the thread that holds it, or an
// unlock by a thread that does not, fails (kMutexFailed) instead of hanging.
struct Mutex {
    pthread_mutex_t handle{};
    bool ready = false;
};

bool InitMutex(Mutex* mutex);
bool LockMutex(Mutex* mutex);
bool UnlockMutex(Mutex* mutex);
bool DestroyMutex(Mutex* mutex);

// Holds a mutex for one scope.
class MutexHold {
public:
    explicit MutexHold(Mutex* mutex) : mutex_(mutex) { LockMutex(mutex_); }
    ~MutexHold() { UnlockMutex(mutex_); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex* mutex_;
};

}  // namespace netio
