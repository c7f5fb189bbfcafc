#include "fuzz/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// libFuzzer's -timeout watch is a SIGALRM every few seconds, to whichever
// thread takes it: any call here that waits may return EINTR, which is no
// answer from the peer, so each is made again.

namespace {

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

int ListenOnLoopback(uint16_t* port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = LoopbackAddress(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::listen(listener, 8);
    socklen_t length = sizeof local;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length);
    *port = ntohs(local.sin_port);
    return listener;
}

int ConnectToLoopback(uint16_t port) {
    const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    // Each connection comes from another address of 127/8: the host closes
    // first and keeps every connection in TIME_WAIT for a minute, which
    // from one address would use up the ephemeral ports within that minute.
    static uint32_t connections = 0;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000000u | (1 + connections++ % 0xFFFFFE));
    ::bind(connection, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in remote = LoopbackAddress(port);
    if (::connect(connection, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) return connection;
    // An interrupted connect goes on; its outcome shows once the socket is writable.
    int error = errno;
    if (error == EINTR) {
        pollfd wait{connection, POLLOUT, 0};
        while (::poll(&wait, 1, -1) < 0 && errno == EINTR) {
        }
        socklen_t length = sizeof error;
        if (::getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    }
    if (error == 0) return connection;
    ::close(connection);
    return -1;
}

bool WriteAll(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool DrainUntilClosed(int socket, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd wait{socket, POLLIN, 0};
        const int ready = ::poll(&wait, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return true;
        deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
}
