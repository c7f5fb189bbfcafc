// The HTTP response of a download: a server on the loopback interface takes
// the request and answers with any bytes, then closes; the body goes to a
// file.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "fuzz/support/loopback.h"
#include "fuzz/support/scratch_files.h"
#include "network/http_download.h"

namespace {

// Reads the request up to its empty line, answers with `size` bytes and
// closes.
void Answer(int listener, const uint8_t* data, size_t size) {
    int connection = -1;
    do {
        connection = ::accept(listener, nullptr, nullptr);
    } while (connection < 0 && errno == EINTR);  // libFuzzer's -timeout alarm
    if (connection < 0) return;
    char request[4096];
    size_t have = 0;
    while (have < 4 || !(request[have - 4] == '\r' && request[have - 3] == '\n' && request[have - 2] == '\r' &&
                         request[have - 1] == '\n')) {
        const ssize_t got = ::recv(connection, request + have, sizeof request - have, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || (have += size_t(got)) == sizeof request) break;
    }
    WriteAll(connection, data, size);
    ::close(connection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    static uint16_t port = 0;
    static const int listener = ListenOnLoopback(&port);
    std::thread server(Answer, listener, data, size);
    HttpGetToFile("127.0.0.1", "/file.bin", port, "download.bin");
    server.join();
    return 0;
}
