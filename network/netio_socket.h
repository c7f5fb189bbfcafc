// Sockets of the netio library. Every call returns -1 (or false) on failure
// and records the reason as the calling thread's last error (netio_error.h).
//
// Two connection types exist:
//  - kReliable: a plain TCP byte stream; a read returns whatever bytes have
//    arrived, a write hands over as many bytes as the connection takes.
//  - kReliablePackets: TCP carrying whole messages. Each message travels as
//    the bytes 'N', 'L', its length as a 16-bit big-endian number, then the
//    message itself (at most kMaxMessageSize bytes). A write sends its whole
//    message or nothing, and writes of several threads on one socket never
//    interleave; a read returns exactly one whole message.
//
// Without the kBlockingIo option a read that finds nothing returns 0 at once,
// and a packet write never waits: what the connection does not take at once
// is held back and goes out with later writes and FlushWrites. A connection
// that falls too far behind, or takes nothing for seconds, is ended: later
// calls on it report kDisconnected (see KeepWhenBehind for the exception).
#pragma once

#include <cstddef>
#include <cstdint>

#include "network/netio_address.h"

namespace netio {

using Socket = int;
constexpr Socket kNoSocket = -1;

enum ConnectionType : int {
    kReliable = 16,
    kReliablePackets = 17,
};

// Largest message of a kReliablePackets socket.
constexpr int kMaxMessageSize = 16384;

// A new TCP socket bound to `port` on every interface (0: any free port).
// It waits or counts its bytes as the library's options in force say
// (kBlockingIo, kSocketStats); so does every connection a listening socket
// accepts.
Socket Open(uint16_t port, int connectionType);

// How one socket behaves: whether it waits as with kBlockingIo, and whether it
// counts its bytes as with kSocketStats.
struct SocketModes {
    bool blocking = false;
    bool countBytes = false;
};

// Opens as Open does, with `modes` for this socket alone: the library's
// options are neither looked at nor changed, so sockets opened or accepted
// meanwhile on other threads are made as they would have been.
Socket OpenWithModes(uint16_t port, int connectionType, const SocketModes& modes);

// The modes an open socket was made with.
bool GetSocketModes(Socket socket, SocketModes* modes);

// Makes an open socket accept connections.
bool Listen(Socket socket);

// A connection waiting on a listening socket, as a new socket of the same
// type. kNoPendingConnection when nobody waits (without kBlockingIo);
// kNotListening when the socket does not listen.
Socket AcceptConnection(Socket listening);

// How long Connect on a socket without kBlockingIo waits for the connection
// to stand before it gives up with kTimedOut.
constexpr int kConnectTimeoutMs = 10000;

// Connects an open socket to `address`. A socket with kBlockingIo waits as
// long as the system tries; one without waits at most kConnectTimeoutMs.
bool Connect(Socket socket, const Address& address);

// Connects as Connect does, but waits at most `timeoutMs` milliseconds
// whatever the socket's mode (negative: no limit), then fails with kTimedOut.
bool ConnectWithin(Socket socket, const Address& address, int timeoutMs);

// Reads into `buffer` (at most `size` bytes). Returns the bytes read, 0 when
// nothing has arrived yet, -1 on failure: kMessageEnd once the peer has
// closed the connection, kDisconnected when it broke, kBufferTooSmall when a
// message is longer than `size` (that message is dropped).
int Read(Socket socket, void* buffer, int size);

// Writes `size` bytes. Returns the bytes taken (for a packet socket: `size`,
// the whole message), 0 when a stream socket takes nothing at the moment, -1
// on failure (kMessageTooLarge, kDisconnected, ...).
int Write(Socket socket, const void* buffer, int size);

// Sends what the socket holds back of earlier packet writes, as far as the
// connection takes it now. The bytes still held back, or -1 on failure
// (kDisconnected when the connection ended, also for falling behind).
int FlushWrites(Socket socket);

// Keeps a packet connection whose other end this program reads itself, on a
// thread that reads it without fail: it is never ended for falling behind or
// for taking nothing for a while. A write that would hold back more than a
// connection may fails with kWouldFallBehind instead, nothing of its message
// is sent, and writes go through again once the reader has caught up. No
// effect on a socket with kBlockingIo, whose writes wait for room.
bool KeepWhenBehind(Socket socket);

// Ends the connection and frees the socket; it also leaves every group. Data
// already written goes out, except what is still held back and the connection
// does not take at once. False for an unknown socket.
bool Close(Socket socket);

// The address the socket is bound to; a socket bound to every interface gives
// the loopback address, so that connecting to the result reaches this machine.
bool GetLocalAddress(Socket socket, Address* address);

// The address of the other end of a connected socket.
bool GetRemoteAddress(Socket socket, Address* address);

struct SocketStats {
    uint64_t bytesRead;
    uint64_t bytesWritten;
};
// The bytes moved through the socket while kSocketStats was on.
bool GetSocketStats(Socket socket, SocketStats* stats);

}  // namespace netio
