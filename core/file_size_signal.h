// A write past the process's limit on file sizes (`ulimit -f`) raises
// SIGXFSZ, which would end the program without a word. The runtime ignores
// it from its start, so that such a write fails with EFBIG, "File too
// large", and is named as any failed write is, and the program goes on. A
// program the runtime starts (a shell command, a program that takes the
// process's place) gets the signal's default action, as from any shell.
#pragma once

#include <csignal>

// Ignores the signal; called once, as the runtime starts.
void IgnoreFileSizeSignal();

// While it lives, the signal has its default action, for a program started
// meanwhile; then the action it had before.
class FileSizeSignalDefault {
public:
    FileSizeSignalDefault();
    ~FileSizeSignalDefault();
    FileSizeSignalDefault(const FileSizeSignalDefault&) = delete;
    FileSizeSignalDefault& operator=(const FileSizeSignalDefault&) = delete;

private:
    struct sigaction before_{};
};
