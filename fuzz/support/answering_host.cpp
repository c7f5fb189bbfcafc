/*
 * Runs a loopback peer for the session's client socket. JoinAnsweringHostOnce opens a listener and
 * starts Serve on a detached thread. It then connects NetSessionInstance's client socket to that
 * listener and starts the network thread. Serve accepts one connection, closes the listener, and
 * loops: ReadMessage reads a framed message, Answer builds a reply, and WritePacket sends it,
 * until the stream ends or a write fails. nextId is local to Serve, so join ids count up from 101
 * over the process's single connection.
 */
#include "fuzz/support/answering_host.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "fuzz/support/loopback.h"
#include "network/net_records.h"
#include "network/net_session.h"
#include "network/netio.h"
#include "network/netio_framing.h"
#include "network/network_thread.h"

namespace {

constexpr int32_t kFirstJoinId = 101;
constexpr int32_t kListedPlayers = 3;
constexpr int32_t kFirstListedId = 201;

// Retries on EINTR; a closed connection or an error before every byte has come gives false.
bool ReadAll(int socket, uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t got = ::recv(socket, bytes, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Reads one framed message into the packet's buffer (what does not fit is
// dropped); false once the connection has ended or sent no frame.
bool ReadMessage(int socket, NetPacket& packet) {
    uint8_t header[netio::kFrameHeaderSize];
    if (!ReadAll(socket, header, sizeof header)) return false;
    const int length = netio::DecodeFrameHeader(header);
    // A negative decoded length ends serving as a closed stream does.
    if (length < 0) return false;
    uint8_t message[65536];
    if (!ReadAll(socket, message, static_cast<size_t>(length))) return false;
    // Zeroing first leaves no bytes of an earlier, longer message behind a shorter one.
    packet.bytes.fill(0);
    std::copy(message, message + std::min(length, kNetPacketSize), packet.bytes.begin());
    return true;
}

bool WritePacket(int socket, NetPacket& packet) {
    packet.stampMagic();
    // Only the payload length plus the fixed wire overhead is framed and sent, not the whole
    // buffer.
    const size_t size = static_cast<size_t>(packet.length()) + kNetPacketWireOverhead;
    // Header and packet in one write: written apart, the packet would wait
    // for the acknowledgement of the header (the delayed ACK, 40 ms).
    uint8_t frame[netio::kFrameHeaderSize + kNetPacketSize];
    netio::EncodeFrameHeader(frame, size);
    std::copy(packet.bytes.begin(), packet.bytes.begin() + static_cast<std::ptrdiff_t>(size),
              frame + netio::kFrameHeaderSize);
    return WriteAll(socket, frame, netio::kFrameHeaderSize + size);
}

// The answer from the host (sender 0) to one packet; false when it gets none.
bool Answer(const NetPacket& received, int32_t& nextId, NetPacket& answer) {
    // Starts from an empty packet with the received type, addressed back to its sender, with a
    // 4-byte payload; each case overrides what it needs.
    answer = NetPacket();
    answer.setType(received.type());
    answer.setReceiver(received.sender());
    answer.setLength(4);
    switch (received.type()) {
        case NETMSG_JOIN:
            answer.setType(NETMSG_JOINED);
            answer.setLength(0);
            // The joiner's id travels in the receiver field: the first join gets 101, the second
            // 102.
            answer.setReceiver(nextId++);
            return true;
        case NETMSG_TEXT:
            answer = received;
            // A text whose stated length falls outside 0 to kNetPacketMaxPayload gets no reply.
            return received.length() >= 0 && received.length() <= kNetPacketMaxPayload;
        case NETMSG_COUNT:
            answer.setPayloadInt(kListedPlayers);
            return true;
        case NETMSG_PLAYERID: {
            const int32_t index = received.payloadInt();
            // Indexes 0, 1 and 2 give 201, 202 and 203; any other, such as 3 or -1, gives 0.
            answer.setPayloadInt(index >= 0 && index < kListedPlayers ? kFirstListedId + index : 0);
            return true;
        }
        case NETMSG_PLAYERNAME: {
            const std::string name = "player " + std::to_string(received.payloadInt());
            // The terminating null is copied but not counted: "player 7" gives length 8.
            std::memcpy(answer.payload(), name.c_str(), name.size() + 1);
            answer.setLength(static_cast<int32_t>(name.size()));
            return true;
        }
        case NETMSG_PING:
            answer.setPayloadInt(1);
            return true;
        default:
            return false;
    }
}

void Serve(int listener) {
    const int connection = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    int32_t nextId = kFirstJoinId;
    NetPacket received, answer;
    while (connection >= 0 && ReadMessage(connection, received)) {
        // A message with no answer is skipped; only a failed write ends the loop.
        if (Answer(received, nextId, answer) && !WritePacket(connection, answer)) break;
    }
    if (connection >= 0) ::close(connection);
}

}  // namespace

void JoinAnsweringHostOnce() {
    static const bool joined = [] {
        uint16_t port = 0;
        const int listener = ListenOnLoopback(&port);
        if (listener < 0) std::abort();
        // The listener is already listening, so the connect below succeeds even before accept
        // runs.
        std::thread(Serve, listener).detach();

        NetSession& session = *NetSessionInstance;
        session.reset();
        session.clientSocket = netio::Open(0, session.connectionType);
        netio::Address host;
        host.host = 0x7F000001u;
        netio::SetAddressPort(&host, port);
        if (session.clientSocket == netio::kNoSocket || !netio::Connect(session.clientSocket, host)) std::abort();
        if (!session.startThread(NetworkThreadMain)) std::abort();
        // The network thread stops before the libraries' statics go.
        std::atexit([] { NetSessionInstance->stopThread(); });
        return true;
    }();
    (void)joined;
}
