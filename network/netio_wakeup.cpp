#include "network/netio_wakeup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace netio {

// A pipe: a call is a byte written, taking it reads the bytes. Both ends are
// non-blocking, so that a call never waits, even on a full pipe (whose
// bytes already wake the thread).
Wakeup::Wakeup() {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
}

Wakeup::~Wakeup() {
    if (readEnd_ >= 0) ::close(readEnd_);
    if (writeEnd_ >= 0) ::close(writeEnd_);
}

void Wakeup::signal() {
    if (writeEnd_ < 0) return;
    const char call = 1;
    while (::write(writeEnd_, &call, 1) < 0 && errno == EINTR) {
    }
}

void Wakeup::take() {
    if (readEnd_ < 0) return;
    char calls[64];
    for (;;) {
        const ssize_t got = ::read(readEnd_, calls, sizeof calls);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

}  // namespace netio
