/*
 * Mutes the standard error for an object's lifetime by pointing descriptor 2 at /dev/null while a
 * duplicate of the original waits for the destructor to restore it.
 */
#include "platform/muted_error_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

MutedErrorOutput::MutedErrorOutput() {
    // Flushing first lets text buffered before muting still reach the terminal.
    std::fflush(stderr);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && ::dup2(nowhere, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(nowhere);
}

MutedErrorOutput::~MutedErrorOutput() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}
