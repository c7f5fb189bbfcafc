// A plain TCP peer on the loopback interface for the network tests: it sees
// and writes the raw bytes of the stream, without the netio library.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "network/netio_address.h"

// A TCP socket bound to a free port of the loopback interface, and not
// listening; the port is stored in `port`.
inline int BindLoopback(uint16_t* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    socklen_t length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    *port = ntohs(local.sin_port);
    return fd;
}

// Connects `fd` to `port` on the loopback interface: true when it stands.
inline bool ConnectToLoopback(int fd, uint16_t port) {
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(port);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
}

// A socket listening on a free port of the loopback interface; the port is
// stored in `port`. A `receiveBuffer` above 0 sets the accepted connections'
// receive buffer size.
inline int OpenLoopbackListener(uint16_t* port, int receiveBuffer = 0) {
    const int listener = BindLoopback(port);
    if (receiveBuffer > 0) {
        ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    ::listen(listener, 8);
    return listener;
}

// A loopback port that nobody listens on, for connections that must be
// refused. A socket holds it bound, and not listening, for the object's life:
// a port merely let go could be given to the very socket that connects to
// it, as its own end, and that socket would connect to itself.
class UnheardPort {
public:
    UnheardPort() : holder_(BindLoopback(&port_)) {}
    ~UnheardPort() { ::close(holder_); }
    UnheardPort(const UnheardPort&) = delete;
    UnheardPort& operator=(const UnheardPort&) = delete;

    uint16_t port() const { return port_; }

private:
    uint16_t port_ = 0;  // set by the holder's binding: declared first
    int holder_;
};

class RawPeer {
public:
    // A small `receiveBuffer` makes the library's writes wait for room.
    explicit RawPeer(int receiveBuffer = 0) : listener_(OpenLoopbackListener(&port_, receiveBuffer)) {}
    ~RawPeer() {
        closeConnection();
        ::close(listener_);
    }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    netio::Address address() const { return netio::Address{INADDR_LOOPBACK, port_}; }

    // Takes the connection the library made.
    bool accept() {
        closeConnection();
        if (!waitReadable(listener_, 5000)) return false;
        connection_ = ::accept(listener_, nullptr, nullptr);
        return connection_ >= 0;
    }

    // Opens a connection of its own to a listening socket of the library.
    bool connectTo(uint16_t port) {
        connection_ = ::socket(AF_INET, SOCK_STREAM, 0);
        return ConnectToLoopback(connection_, port);
    }

    // Exactly `count` bytes, or fewer when the stream ends or nothing comes
    // for five seconds.
    std::vector<uint8_t> read(size_t count) {
        std::vector<uint8_t> bytes(count);
        size_t have = 0;
        while (have < count && waitReadable(connection_, 5000)) {
            const ssize_t got = ::recv(connection_, bytes.data() + have, count - have, 0);
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        bytes.resize(have);
        return bytes;
    }

    // Whether the library's side has closed the stream with nothing more sent.
    bool atEnd() {
        uint8_t byte;
        return waitReadable(connection_, 5000) && ::recv(connection_, &byte, 1, 0) == 0;
    }

    void send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    void closeConnection() {
        if (connection_ >= 0) ::close(connection_);
        connection_ = -1;
    }

private:
    static bool waitReadable(int fd, int timeoutMs) {
        pollfd entry{fd, POLLIN, 0};
        return ::poll(&entry, 1, timeoutMs) > 0;
    }

    uint16_t port_ = 0;
    int listener_ = -1;
    int connection_ = -1;
};

// The bytes of one frame as it must appear on the stream.
inline std::vector<uint8_t> Framed(const std::vector<uint8_t>& message) {
    std::vector<uint8_t> frame = {'N', 'L', static_cast<uint8_t>(message.size() >> 8),
                                  static_cast<uint8_t>(message.size() & 0xFF)};
    frame.insert(frame.end(), message.begin(), message.end());
    return frame;
}
