/*
 * Wraps POSIX threads and mutexes, reporting each failure through Fail with a netio error code. A
 * Mutex's ready flag sets the order of calls: InitMutex works only on a mutex that is not ready,
 * and Lock, Unlock and Destroy only on one that is. DestroyMutex clears the flag, so the same
 * Mutex can be initialized again.
 */
#include "network/netio_thread.h"

#include "network/netio_error.h"

namespace netio {

bool StartThread(ThreadBody body, void* argument, bool joinable, Thread* thread) {
    if (body == nullptr) return Fail(kInvalidArgument, false);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return Fail(kThreadFailed, false);
    // A detached thread cannot be joined, so JoinThread is only for threads started with joinable
    // true.
    pthread_attr_setdetachstate(&attributes, joinable ? PTHREAD_CREATE_JOINABLE : PTHREAD_CREATE_DETACHED);
    pthread_t handle;
    const int result = pthread_create(&handle, &attributes, body, argument);
    // The attributes are released before the result is checked, so both the failing and the
    // succeeding path free them.
    pthread_attr_destroy(&attributes);
    if (result != 0) return Fail(kThreadFailed, false);
    // `thread` is written only on success; after a failure it keeps its old handle.
    if (thread != nullptr) thread->handle = handle;
    return true;
}

bool JoinThread(const Thread& thread) {
    if (pthread_join(thread.handle, nullptr) != 0) return Fail(kThreadFailed, false);
    return true;
}

namespace {

bool Check(Mutex* mutex) {
    if (mutex == nullptr || !mutex->ready) return Fail(kMutexFailed, false);
    return true;
}

bool Succeeded(int result) {
    if (result != 0) return Fail(kMutexFailed, false);
    return true;
}

}  // namespace

bool InitMutex(Mutex* mutex) {
    // Refusing a mutex that is already ready keeps a live, possibly held mutex from being
    // initialized over.
    if (mutex == nullptr || mutex->ready) return Fail(kMutexFailed, false);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    const int result = pthread_mutex_init(&mutex->handle, &attributes);
    pthread_mutexattr_destroy(&attributes);
    // ready follows the init result, so a failed init leaves the Mutex unusable and InitMutex may
    // be tried again.
    mutex->ready = result == 0;
    return Succeeded(result);
}

bool LockMutex(Mutex* mutex) {
    return Check(mutex) && Succeeded(pthread_mutex_lock(&mutex->handle));
}

bool UnlockMutex(Mutex* mutex) {
    return Check(mutex) && Succeeded(pthread_mutex_unlock(&mutex->handle));
}

bool DestroyMutex(Mutex* mutex) {
    // ready is cleared only when the destroy succeeded; a failed destroy leaves the mutex usable.
    if (!Check(mutex) || !Succeeded(pthread_mutex_destroy(&mutex->handle))) return false;
    mutex->ready = false;
    return true;
}

}  // namespace netio
