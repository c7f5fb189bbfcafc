#include "network/netio_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

#include "network/netio_error.h"
#include "network/netio_framing.h"
#include "network/netio_registry.h"

namespace netio {

namespace {

// A packet socket without kBlockingIo never waits for room: what the
// connection does not take at once is held back, up to this many bytes. A
// quarter of a megabyte is a few hundred of the largest session packets,
// seconds of a busy game's traffic to one machine, yet 200 stalled
// connections together hold no more than about 50 MB. A write that would go
// beyond it ends the connection: a peer that far behind no longer follows.
// On a connection kept when behind, that write alone fails.
constexpr size_t kMaxHeldBackBytes = 256 * 1024;
// A connection that takes none of the held-back bytes for this long is ended
// the same way, unless it is kept when behind. A peer that reads at all, even
// on a slow or loaded machine, takes something within five seconds; one that
// is gone or never reads does not, and the connection is dropped well before
// a player would give up.
constexpr int kStallLimitMs = 5000;
// At most this many 4 KB chunks of unread input are thrown away by Close.
constexpr int kCloseDrainChunks = 64;

using detail::SocketRef;
using detail::SocketState;

// For the calls that answer true or false: records the error of a failed
// system call.
bool FailBecause(int errnoValue) {
    detail::FailWithErrno(errnoValue);
    return false;
}

// Marks the stream as no longer usable and ends the connection.
void BreakConnection(SocketState& state) {
    state.broken = true;
    ::shutdown(state.fd, SHUT_RDWR);
}

void CountRead(SocketState& state, size_t bytes) {
    if (state.countBytes) state.bytesRead += bytes;
}

void CountWritten(SocketState& state, size_t bytes) {
    if (state.countBytes) state.bytesWritten += bytes;
}

// A connected, unbroken socket, or null with the error recorded.
SocketRef FindConnected(Socket socket) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return nullptr;
    if (state->broken) return Fail(kDisconnected, nullptr);
    if (!state->connected) return Fail(kNotConnected, nullptr);
    return state;
}

// Sends all `size` bytes, waiting for room as long as it takes (blocking
// sockets). `sent` tells how many went out, also on failure.
bool SendAll(SocketState& state, const uint8_t* data, size_t size, size_t* sent) {
    *sent = 0;
    while (*sent < size) {
        const ssize_t result = ::send(state.fd, data + *sent, size - *sent, MSG_NOSIGNAL);
        if (result > 0) {
            *sent += static_cast<size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (detail::WaitForDescriptor(state.fd, POLLOUT, -1) < 0) return false;
            continue;
        }
        detail::FailWithErrno(result < 0 ? errno : EPIPE);
        return false;
    }
    return true;
}

// Ends a connection whose held-back bytes can no longer go out; the error is
// the caller's to record.
bool DropHeldBack(SocketState& state) {
    state.outgoing.clear();
    state.outgoingStart = 0;
    BreakConnection(state);
    return false;
}

// Without kBlockingIo, with writeLock held: sends what the connection takes
// of the frame now and holds back the rest.
bool SendOrHoldBack(SocketState& state, const std::vector<uint8_t>& frame) {
    if (!detail::PushOutgoing(state)) return false;
    if (state.outgoing.size() - state.outgoingStart + frame.size() > kMaxHeldBackBytes) {
        if (state.keepWhenBehind) return Fail(kWouldFallBehind, false);
        return Fail(kDisconnected, DropHeldBack(state));
    }
    if (state.outgoing.empty()) state.lastProgress = std::chrono::steady_clock::now();
    state.outgoing.insert(state.outgoing.end(), frame.begin(), frame.end());
    return detail::PushOutgoing(state);
}

int WriteMessage(SocketState& state, const void* buffer, int size) {
    if (size > kMaxMessageSize) return Fail(kMessageTooLarge, -1);
    if (size == 0) return 0;
    std::vector<uint8_t> frame(kFrameHeaderSize + static_cast<size_t>(size));
    EncodeFrameHeader(frame.data(), static_cast<size_t>(size));
    std::memcpy(frame.data() + kFrameHeaderSize, buffer, static_cast<size_t>(size));

    std::lock_guard<std::mutex> hold(state.writeLock);
    if (state.broken) return Fail(kDisconnected, -1);
    if (!state.blocking) return SendOrHoldBack(state, frame) ? size : -1;
    size_t sent = 0;
    const bool whole = SendAll(state, frame.data(), frame.size(), &sent);
    CountWritten(state, sent);
    if (whole) return size;
    if (sent > 0) {
        // Part of the frame is on the wire: the peer must never take the rest of
        // the stream for messages, so the connection ends here.
        BreakConnection(state);
        SetLastError(kDisconnected);
    }
    return -1;
}

int WriteStream(SocketState& state, const void* buffer, int size) {
    std::lock_guard<std::mutex> hold(state.writeLock);
    const auto* data = static_cast<const uint8_t*>(buffer);
    if (state.blocking) {
        size_t sent = 0;
        const bool whole = SendAll(state, data, static_cast<size_t>(size), &sent);
        CountWritten(state, sent);
        return whole || sent > 0 ? static_cast<int>(sent) : -1;
    }
    for (;;) {
        const ssize_t result = ::send(state.fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (result >= 0) {
            CountWritten(state, static_cast<size_t>(result));
            return static_cast<int>(result);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return detail::FailWithErrno(errno);
    }
}

int ReadMessage(SocketState& state, void* buffer, int size) {
    for (;;) {
        const int status = detail::PullMessage(state);
        if (status < 0) return -1;
        if (status > 0) {
            const size_t length = state.pending.size() - kFrameHeaderSize;
            if (length > static_cast<size_t>(size)) {
                state.pending.clear();
                return Fail(kBufferTooSmall, -1);
            }
            std::memcpy(buffer, state.pending.data() + kFrameHeaderSize, length);
            state.pending.clear();
            return static_cast<int>(length);
        }
        if (!state.blocking) return 0;
        if (detail::WaitForDescriptor(state.fd, POLLIN, -1) < 0) return -1;
    }
}

int ReadStream(SocketState& state, void* buffer, int size) {
    if (state.ended) return Fail(kMessageEnd, -1);
    for (;;) {
        const ssize_t result = ::recv(state.fd, buffer, static_cast<size_t>(size), 0);
        if (result > 0) {
            CountRead(state, static_cast<size_t>(result));
            return static_cast<int>(result);
        }
        if (result == 0) {
            state.ended = true;
            return Fail(kMessageEnd, -1);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!state.blocking) return 0;
            if (detail::WaitForDescriptor(state.fd, POLLIN, -1) < 0) return -1;
            continue;
        }
        return detail::FailWithErrno(errno);
    }
}

sockaddr_in ToSockaddr(const Address& address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address.host);
    result.sin_port = htons(address.port);
    return result;
}

}  // namespace

namespace detail {

int WaitForDescriptor(int fd, short events, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            waitMs = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, waitMs);
        if (result > 0) return 1;
        if (result == 0) return 0;
        if (errno != EINTR) return FailWithErrno(errno);
    }
}

bool PushOutgoing(SocketState& state) {
    using Clock = std::chrono::steady_clock;
    while (state.outgoingStart < state.outgoing.size()) {
        const ssize_t result = ::send(state.fd, state.outgoing.data() + state.outgoingStart,
                                      state.outgoing.size() - state.outgoingStart, MSG_NOSIGNAL);
        if (result > 0) {
            state.outgoingStart += static_cast<size_t>(result);
            state.lastProgress = Clock::now();
            CountWritten(state, static_cast<size_t>(result));
            continue;
        }
        if (result < 0 && errno == EINTR) continue;
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        FailWithErrno(result < 0 ? errno : EPIPE);
        return DropHeldBack(state);
    }
    if (state.outgoingStart == state.outgoing.size()) {
        state.outgoing.clear();
        state.outgoingStart = 0;
        return true;
    }
    if (!state.keepWhenBehind && Clock::now() - state.lastProgress > std::chrono::milliseconds(kStallLimitMs)) {
        return Fail(kDisconnected, DropHeldBack(state));
    }
    if (state.outgoingStart > state.outgoing.size() / 2) {  // keeps the buffer from creeping
        state.outgoing.erase(state.outgoing.begin(), state.outgoing.begin() + static_cast<long>(state.outgoingStart));
        state.outgoingStart = 0;
    }
    return true;
}

int PullMessage(SocketState& state) {
    if (state.broken) return Fail(kDisconnected, -1);
    if (state.ended) return Fail(kMessageEnd, -1);
    for (;;) {
        const size_t have = state.pending.size();
        size_t want = kFrameHeaderSize - have;
        if (have >= kFrameHeaderSize) {
            const size_t length = static_cast<size_t>(DecodeFrameHeader(state.pending.data()));
            if (length == 0) {  // an empty message carries nothing to hand over
                state.pending.clear();
                continue;
            }
            want = kFrameHeaderSize + length - have;
            if (want == 0) return 1;
        }
        state.pending.resize(have + want);
        const ssize_t result = ::recv(state.fd, state.pending.data() + have, want, 0);
        if (result > 0) {
            CountRead(state, static_cast<size_t>(result));
            state.pending.resize(have + static_cast<size_t>(result));
            if (have < kFrameHeaderSize && state.pending.size() == kFrameHeaderSize &&
                DecodeFrameHeader(state.pending.data()) < 0) {
                state.pending.clear();
                BreakConnection(state);
                return Fail(kDisconnected, -1);
            }
            continue;
        }
        state.pending.resize(have);
        if (result == 0) {
            // An unfinished message at the end of the stream is dropped.
            state.pending.clear();
            state.ended = true;
            return Fail(kMessageEnd, -1);
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return FailWithErrno(errno);
    }
}

Socket RegisterSocket(int fd, int connectionType, bool connected, const std::optional<SocketModes>& modes) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.users == 0) {
        ::close(fd);
        return Fail(kNotInitialized, kNoSocket);
    }
    if (connectionType == kReliablePackets) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    const SocketModes made = modes ? *modes : SocketModes{registry.blockingIo, registry.socketStats};
    auto state = std::make_shared<SocketState>(fd, connectionType, made.blocking, made.countBytes);
    state->connected = connected;
    while (registry.sockets.count(registry.nextSocket) != 0) {
        registry.nextSocket = registry.nextSocket == INT_MAX ? 0 : registry.nextSocket + 1;
    }
    const Socket socket = registry.nextSocket;
    registry.nextSocket = socket == INT_MAX ? 0 : socket + 1;
    registry.sockets.emplace(socket, std::move(state));
    return socket;
}

}  // namespace detail

namespace {

Socket OpenSocket(uint16_t port, int connectionType, const std::optional<SocketModes>& modes) {
    if (connectionType != kReliable && connectionType != kReliablePackets) {
        return Fail(kInvalidArgument, kNoSocket);
    }
    {
        detail::Registry& registry = detail::TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        if (registry.users == 0 || !registry.networkSelected) {
            SetLastError(registry.users == 0 ? kNotInitialized : kNoNetworkSelected);
            return kNoSocket;
        }
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return detail::FailWithErrno(errno);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in local = ToSockaddr(Address{INADDR_ANY, port});
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(fd);
        return detail::FailWithErrno(error);
    }
    return detail::RegisterSocket(fd, connectionType, false, modes);
}

}  // namespace

Socket Open(uint16_t port, int connectionType) {
    return OpenSocket(port, connectionType, std::nullopt);
}

Socket OpenWithModes(uint16_t port, int connectionType, const SocketModes& modes) {
    return OpenSocket(port, connectionType, modes);
}

bool GetSocketModes(Socket socket, SocketModes* modes) {
    if (modes == nullptr) return Fail(kInvalidArgument, false);
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    *modes = SocketModes{state->blocking, state->countBytes};
    return true;
}

bool Listen(Socket socket) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    if (state->connected) return Fail(kInvalidArgument, false);
    if (::listen(state->fd, SOMAXCONN) != 0) return FailBecause(errno);
    state->listening = true;
    return true;
}

Socket AcceptConnection(Socket listening) {
    SocketRef state = detail::FindSocket(listening);
    if (!state) return kNoSocket;
    if (!state->listening) return Fail(kNotListening, kNoSocket);
    for (;;) {
        const int fd = ::accept4(state->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) return detail::RegisterSocket(fd, state->type, true);
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            // The system takes a descriptor before it looks for a connection:
            // short of descriptors, the accept fails whether one waits or not.
            const bool waiting = detail::WaitForDescriptor(state->fd, POLLIN, 0) > 0;
            return Fail(waiting ? kOutOfResources : kNoPendingConnection, kNoSocket);
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (!state->blocking) return Fail(kNoPendingConnection, kNoSocket);
            if (detail::WaitForDescriptor(state->fd, POLLIN, -1) < 0) return kNoSocket;
            continue;
        }
        return detail::FailWithErrno(error);
    }
}

bool Connect(Socket socket, const Address& address) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    return ConnectWithin(socket, address, state->blocking ? -1 : kConnectTimeoutMs);
}

bool ConnectWithin(Socket socket, const Address& address, int timeoutMs) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    if (state->listening || state->connected) return Fail(kInvalidArgument, false);
    const sockaddr_in remote = ToSockaddr(address);
    if (::connect(state->fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        if (errno != EINPROGRESS && errno != EINTR) return FailBecause(errno);
        const int ready = detail::WaitForDescriptor(state->fd, POLLOUT, timeoutMs);
        if (ready < 0) return false;
        if (ready == 0) return Fail(kTimedOut, false);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(state->fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) return FailBecause(error);
    }
    state->connected = true;
    return true;
}

int Read(Socket socket, void* buffer, int size) {
    if (buffer == nullptr || size < 0) return Fail(kInvalidArgument, -1);
    SocketRef state = FindConnected(socket);
    if (!state) return -1;
    std::lock_guard<std::mutex> hold(state->readLock);
    if (state->type == kReliablePackets) return ReadMessage(*state, buffer, size);
    return size == 0 ? 0 : ReadStream(*state, buffer, size);
}

int Write(Socket socket, const void* buffer, int size) {
    if ((buffer == nullptr && size > 0) || size < 0) return Fail(kInvalidArgument, -1);
    SocketRef state = FindConnected(socket);
    if (!state) return -1;
    if (state->type == kReliablePackets) return WriteMessage(*state, buffer, size);
    return size == 0 ? 0 : WriteStream(*state, buffer, size);
}

bool Close(Socket socket) {
    SocketRef state;
    {
        detail::Registry& registry = detail::TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        auto found = registry.sockets.find(socket);
        if (found == registry.sockets.end()) {
            SetLastError(registry.users == 0 ? kNotInitialized : kInvalidSocket);
            return false;
        }
        state = std::move(found->second);
        registry.sockets.erase(found);
        for (auto& group : registry.groups) {
            auto& members = group.second;
            members.erase(std::remove(members.begin(), members.end(), socket), members.end());
        }
    }
    // What was held back goes out as far as the connection takes it now: a
    // close never waits on the peer.
    {
        std::lock_guard<std::mutex> holdWrites(state->writeLock);
        detail::PushOutgoing(*state);
    }
    // Send what was written, then the end of the stream; unread data is taken
    // away first so that the close ends the connection in order and does not
    // reset it (a reset may make the peer lose data already sent).
    ::shutdown(state->fd, SHUT_WR);
    uint8_t scratch[4096];
    for (int chunk = 0; chunk < kCloseDrainChunks; ++chunk) {
        if (::recv(state->fd, scratch, sizeof scratch, MSG_DONTWAIT) <= 0) break;
    }
    ::shutdown(state->fd, SHUT_RD);  // wakes a thread still waiting to read
    return true;
}

bool KeepWhenBehind(Socket socket) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    std::lock_guard<std::mutex> hold(state->writeLock);
    state->keepWhenBehind = true;
    return true;
}

int FlushWrites(Socket socket) {
    SocketRef state = detail::FindSocket(socket);
    if (!state) return -1;
    std::lock_guard<std::mutex> hold(state->writeLock);
    if (state->broken) return Fail(kDisconnected, -1);
    if (!detail::PushOutgoing(*state)) return -1;
    return static_cast<int>(state->outgoing.size() - state->outgoingStart);
}

namespace {

// The address that `name` (getsockname or getpeername) gives for the socket.
bool NamedAddress(Socket socket, Address* address, int (*name)(int, sockaddr*, socklen_t*)) {
    if (address == nullptr) return Fail(kInvalidArgument, false);
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    sockaddr_in named{};
    socklen_t length = sizeof named;
    if (name(state->fd, reinterpret_cast<sockaddr*>(&named), &length) != 0) return FailBecause(errno);
    address->host = ntohl(named.sin_addr.s_addr);
    address->port = ntohs(named.sin_port);
    return true;
}

}  // namespace

bool GetLocalAddress(Socket socket, Address* address) {
    if (!NamedAddress(socket, address, ::getsockname)) return false;
    if (address->host == INADDR_ANY) address->host = INADDR_LOOPBACK;
    return true;
}

bool GetRemoteAddress(Socket socket, Address* address) {
    return NamedAddress(socket, address, ::getpeername);
}

bool GetSocketStats(Socket socket, SocketStats* stats) {
    if (stats == nullptr) return Fail(kInvalidArgument, false);
    SocketRef state = detail::FindSocket(socket);
    if (!state) return false;
    stats->bytesRead = state->bytesRead;
    stats->bytesWritten = state->bytesWritten;
    return true;
}

}  // namespace netio
