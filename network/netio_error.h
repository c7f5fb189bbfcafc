// Error reporting of the netio socket library: every call that fails records
// one of these codes as the calling thread's last error, where LastError()
// finds it. Success leaves the last error as it was.
#pragma once

namespace netio {

enum Error : int {
    kNoError = 0,
    // The operating system refused a socket call for a reason not listed here.
    kSystemError = 262,
    // The connection was reset or broken (also: a peer that broke the message
    // framing, or a message write cut short, which closes the connection).
    kDisconnected = 263,
    // Accepting on a socket that is not listening.
    kNotListening = 264,
    // The peer closed the connection in order: no more data will come.
    kMessageEnd = 268,

    kNotInitialized = 300,     // no Startup() in force
    kNoNetworkSelected = 301,  // SelectNetwork() was not called, or failed
    kInvalidSocket = 302,      // not an open socket of this library
    kInvalidArgument = 303,    // a type, option, status, size or pointer out of range
    kNoPendingConnection = 304,
    kConnectionRefused = 305,
    kNotConnected = 306,
    kMessageTooLarge = 307,  // above kMaxMessageSize on a reliable-packets socket
    kBufferTooSmall = 308,   // the incoming message did not fit; it was dropped
    kHostNotFound = 309,
    kInvalidGroup = 310,
    kTimedOut = 311,
    kMutexFailed = 312,
    kThreadFailed = 313,
    // The system ran short of descriptors or memory for a new connection;
    // the connection waits, and a later accept may succeed.
    kOutOfResources = 314,
    // A write on a connection kept when behind (KeepWhenBehind) that would
    // hold back more than a connection may: nothing of the message was sent,
    // and the connection stays as it was.
    kWouldFallBehind = 315,
};

// The last error recorded on the calling thread (kNoError when none yet).
int LastError();

// Records `error` as the calling thread's last error.
void SetLastError(int error);

// Records `error` and gives `result`, the failure value of the calling
// function (-1, false, kNoSocket, nullptr, ...).
template <typename Result>
Result Fail(int error, Result result) {
    SetLastError(error);
    return result;
}

}  // namespace netio
