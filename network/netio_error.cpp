/*
 * Keeps the last error per thread, so threads never see each other's codes.
 */
#include "network/netio_error.h"

namespace netio {
namespace {
thread_local int lastError = kNoError;
}  // namespace

int LastError() {
    return lastError;
}

void SetLastError(int error) {
    lastError = error;
}

}  // namespace netio
