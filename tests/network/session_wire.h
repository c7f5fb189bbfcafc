// Session packets as the network tests write and read them on a raw stream,
// and a raw client connection to a hosted session.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "network/net_records.h"
#include "network/session_commands.h"
#include "tests/network/raw_peer.h"

// A port nobody listens on at the moment, for a session to host on. It is
// taken below the system's range for outgoing connections (32768 and up on
// Linux): a port from that range, once let go, can be taken as the local end
// of another test's connection before the session binds it.
inline uint16_t FreePort() {
    constexpr int kFirst = 20000, kCount = 12000;
    static int next = static_cast<int>(::getpid() * 7919 % kCount);
    for (int tries = 0; tries < kCount; ++tries) {
        const uint16_t port = static_cast<uint16_t>(kFirst + next++ % kCount);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        local.sin_port = htons(port);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// Hosts the current session on a free port; the port, or 0 when none could be
// had. Another test process may bind the port FreePort found before the
// session does: then the next one is tried.
inline uint16_t HostOnFreePort() {
    for (int tries = 0; tries < 100; ++tries) {
        const uint16_t port = FreePort();
        if (port != 0 && NETHOST(0, 0, DynString(std::to_string(port).c_str())) == 1) return port;
    }
    return 0;
}

// Keeps the calling thread, and the threads it starts meanwhile, on one
// processor while it lives. The host then accepts connections in the order
// they were made: with several processors, a busy machine can finish the
// handshake of a later connection on the loopback interface first.
class OneProcessor {
public:
    OneProcessor() {
        CPU_ZERO(&saved_);
        if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinned_ = ::sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OneProcessor() {
        if (pinned_) ::sched_setaffinity(0, sizeof saved_, &saved_);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

// Tries `check` until it holds, for up to `seconds`.
inline bool Eventually(const std::function<bool()>& check, int seconds = 5) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A packet's bytes as they go on the wire: header, payload, three spare bytes.
inline std::vector<uint8_t> PacketBytes(uint8_t type, int32_t receiver, int32_t sender,
                                        const std::vector<uint8_t>& payload, int32_t length) {
    NetPacket packet;
    packet.setType(type);
    packet.setLength(length);
    packet.setReceiver(receiver);
    packet.setSender(sender);
    std::copy(payload.begin(), payload.end(), packet.payload());
    return std::vector<uint8_t>(packet.bytes.begin(),
                                packet.bytes.begin() + kNetPacketWireOverhead + static_cast<int>(payload.size()));
}

inline std::vector<uint8_t> TextFrame(int32_t receiver, int32_t sender, const std::string& text) {
    std::vector<uint8_t> payload(text.begin(), text.end());
    return Framed(PacketBytes(NETMSG_TEXT, receiver, sender, payload, static_cast<int32_t>(text.size())));
}

inline std::vector<uint8_t> JoinFrame(const char* name) {
    NetPlayer player;
    std::memcpy(player.name, name, std::min(std::strlen(name), sizeof player.name));  // may leave no NUL
    std::vector<uint8_t> record(kNetPlayerWireSize);
    WritePlayerRecord(player, record.data());
    return Framed(PacketBytes(NETMSG_JOIN, 0, 0, record, kNetPlayerWireSize));
}

// A packet without payload, or with one int32, framed.
inline std::vector<uint8_t> ControlFrame(uint8_t type, int32_t receiver, int32_t sender) {
    return Framed(PacketBytes(type, receiver, sender, {}, 0));
}
inline std::vector<uint8_t> IntFrame(uint8_t type, int32_t receiver, int32_t sender, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return Framed(PacketBytes(type, receiver, sender,
                              {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)},
                              4));
}

// One framed packet as a raw peer reads it: its header fields and text.
struct SeenPacket {
    uint8_t type = 0;
    int32_t receiver = 0;
    int32_t sender = 0;
    std::string text;
};

// Reads one framed packet from anything with `read(count)` (RawPeer,
// SessionClient); a packet of type 0 when none came.
template <typename Peer>
SeenPacket ReadPacketFrom(Peer& peer) {
    SeenPacket seen;
    const std::vector<uint8_t> header = peer.read(4 + kNetPacketHeaderSize);
    if (header.size() != 4u + kNetPacketHeaderSize) return seen;
    NetPacket packet;
    std::copy(header.begin() + 4, header.end(), packet.bytes.begin());
    const std::vector<uint8_t> rest = peer.read(static_cast<size_t>(packet.length()) + 3);
    std::copy(rest.begin(), rest.end(), packet.payload());
    seen.type = packet.type();
    seen.receiver = packet.receiver();
    seen.sender = packet.sender();
    seen.text.assign(reinterpret_cast<const char*>(packet.payload()), static_cast<size_t>(packet.length()));
    return seen;
}

// A machine's connection to a hosted session on this machine, seen as raw
// bytes. A `receiveBuffer` above 0 makes the connection take little at a time.
class SessionClient {
public:
    explicit SessionClient(uint16_t port, int receiveBuffer = 0) : SessionClient() {
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        connectTo(port);
    }
    // The socket alone, to be connected later: a test short of descriptors
    // makes it while it still can.
    SessionClient() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {}
    ~SessionClient() { ::close(fd_); }
    SessionClient(const SessionClient&) = delete;
    SessionClient& operator=(const SessionClient&) = delete;

    bool connected() const { return connected_; }

    bool connectTo(uint16_t port) {
        connected_ = ConnectToLoopback(fd_, port);
        return connected_;
    }

    // Joins as a player: the id the host gave, or 0 when none came.
    int32_t join(const char* name) {
        if (!send(JoinFrame(name))) return 0;
        const SeenPacket joined = ReadPacketFrom(*this);
        return joined.type == NETMSG_JOINED ? joined.receiver : 0;
    }

    // Sends every byte, waiting for room as long as it takes.
    bool send(const std::vector<uint8_t>& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t result = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (result <= 0) return false;
            sent += static_cast<size_t>(result);
        }
        return true;
    }

    // Sends the bytes only when the connection takes them whole at once.
    bool sendIfRoom(const std::vector<uint8_t>& bytes) {
        pollfd entry{fd_, POLLOUT, 0};
        if (::poll(&entry, 1, 0) <= 0) return false;
        return send(bytes);
    }

    // Whether the host has ended the connection, with nothing sent before the
    // end, within `waitMs` milliseconds.
    bool endedByHost(int waitMs) {
        pollfd entry{fd_, POLLIN, 0};
        uint8_t byte;
        return ::poll(&entry, 1, waitMs) > 0 && ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
    }

    // Exactly `count` bytes, or fewer when the stream ends or nothing comes
    // for ten seconds.
    std::vector<uint8_t> read(size_t count) {
        std::vector<uint8_t> bytes(count);
        size_t have = 0;
        while (have < count) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 10000) <= 0) break;
            const ssize_t got = ::recv(fd_, bytes.data() + have, count - have, 0);
            if (got <= 0) break;
            have += static_cast<size_t>(got);
        }
        bytes.resize(have);
        return bytes;
    }

private:
    int fd_;
    bool connected_ = false;
};

inline std::string Text(const DynString& text) {
    return text.cStr();
}
