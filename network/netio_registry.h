// Inside the netio library: the table of open sockets and groups that the
// calls share, and the state of one socket. Not for use outside network/.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "network/netio_group.h"
#include "network/netio_socket.h"

namespace netio::detail {

// A count of bytes that readers and writers on other threads add to. It takes
// a lock of its own rather than 64-bit atomic instructions, which the
// hand-held's processor lacks (they would be calls into a library built for
// newer processors), and rather than readLock or writeLock, which a blocking
// read or write holds for as long as it waits.
class ByteCount {
public:
    ByteCount& operator+=(uint64_t bytes) {
        std::lock_guard<std::mutex> hold(lock_);
        value_ += bytes;
        return *this;
    }
    operator uint64_t() const {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }

private:
    mutable std::mutex lock_;
    uint64_t value_ = 0;
};

struct SocketState {
    explicit SocketState(int descriptor, int connectionType, bool blocking, bool countBytes);
    ~SocketState();
    SocketState(const SocketState&) = delete;
    SocketState& operator=(const SocketState&) = delete;

    const int fd;  // always non-blocking; waiting is done with poll
    const int type;
    const bool blocking;
    const bool countBytes;
    std::atomic<bool> listening{false};
    std::atomic<bool> connected{false};
    // Set once the stream can no longer be trusted (a torn write, a bad frame):
    // every later read and write reports kDisconnected.
    std::atomic<bool> broken{false};

    // Reading side: one reader at a time; `pending` holds the part of the next
    // message that has arrived, and `ended` records the peer's close.
    std::mutex readLock;
    std::vector<uint8_t> pending;
    bool ended = false;

    // Writing side: one writer at a time, so messages never interleave.
    std::mutex writeLock;
    // Packet sockets without kBlockingIo, with writeLock held: the bytes of
    // written messages that the connection has not taken yet, from
    // `outgoingStart` on, and when it last took any of them.
    std::vector<uint8_t> outgoing;
    size_t outgoingStart = 0;
    std::chrono::steady_clock::time_point lastProgress;
    // With writeLock held: KeepWhenBehind was called.
    bool keepWhenBehind = false;

    ByteCount bytesRead;
    ByteCount bytesWritten;
};

using SocketRef = std::shared_ptr<SocketState>;

struct Registry {
    std::mutex lock;
    int users = 0;  // nesting depth of Startup
    bool networkSelected = false;
    bool blockingIo = false;
    bool socketStats = false;
    Socket nextSocket = 0;
    std::map<Socket, SocketRef> sockets;
    Group nextGroup = 0;
    std::map<Group, std::vector<Socket>> groups;
};

Registry& TheRegistry();

// The state of an open socket; records kNotInitialized or kInvalidSocket and
// gives null when there is none.
SocketRef FindSocket(Socket socket);

// Records the error that matches a failed system call's errno and returns -1.
int FailWithErrno(int errnoValue);

// With writeLock held: sends what the connection takes now of the bytes held
// back. False (error recorded, connection broken) when the connection failed
// or took nothing for too long.
bool PushOutgoing(SocketState& state);

// A new socket of the table for a descriptor, with `modes`, or without them
// with the options in force now. kNoSocket (and the descriptor closed) when
// the library is not running.
Socket RegisterSocket(int fd, int connectionType, bool connected,
                      const std::optional<SocketModes>& modes = std::nullopt);

// Waits until poll(2) reports `events` (or an error) on the descriptor: 1 when
// it did, 0 when `timeoutMs` ran out (negative: no limit), -1 on failure.
int WaitForDescriptor(int fd, short events, int timeoutMs);

// Packet sockets, with readLock held: takes what has arrived of the next
// message without waiting. 1 when `pending` holds a whole message (header
// included), 0 when more must come, -1 (error recorded) when the connection
// ended or broke.
int PullMessage(SocketState& state);

}  // namespace netio::detail
