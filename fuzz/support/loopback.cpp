#include "fuzz/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    if (::connect(connection, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(connection);
        return -1;
    }
    return connection;
}

bool WriteAll(int socket, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool DrainUntilClosed(int socket, int timeoutMs) {
    for (;;) {
        pollfd wait{socket, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0) return true;
    }
}
