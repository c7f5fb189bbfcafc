/*
 * Sets and restores the action for SIGXFSZ. The runtime ignores it; it takes the default action
 * while a FileSizeSignalDefault lives, and the saved action returns when that object is destroyed.
 */
#include "core/file_size_signal.h"

namespace {

void SetAction(void (*handler)(int), struct sigaction* before) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, before);
}

}  // namespace

void IgnoreFileSizeSignal() {
    SetAction(SIG_IGN, nullptr);
}

FileSizeSignalDefault::FileSizeSignalDefault() {
    SetAction(SIG_DFL, &before_);
}

FileSizeSignalDefault::~FileSizeSignalDefault() {
    ::sigaction(SIGXFSZ, &before_, nullptr);
}
