// The session's packet handling on the host: a remote machine (the fuzzer)
// connects to a hosted session that has a local player and sends it any
// messages, then ends its connection; the host's network thread reads,
// records, answers, forwards and delivers them, and the run ends once the
// host has dropped the connection (so every message was handled).
//
// The input is a list of messages, each a 16-bit big-endian length and that
// many bytes (cut at the input's end); each travels in its own frame.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "fuzz/support/loopback.h"
#include "network/net_session.h"
#include "network/netio.h"
#include "network/network_thread.h"
#include "network/session_commands.h"

namespace {

// The hosted session as NETHOST makes it, on a free port; the port.
uint16_t HostedSession() {
    static const uint16_t port = [] {
        NetSessionInstance = new NetSession;
        NetSession& session = *NetSessionInstance;
        session.reset();
        session.serverSocket = netio::Open(0, session.connectionType);
        netio::Address address;
        if (session.serverSocket == netio::kNoSocket || !netio::Listen(session.serverSocket) ||
            !netio::GetLocalAddress(session.serverSocket, &address)) {
            std::abort();
        }
        session.clientSocket = netio::Open(0, session.connectionType);
        if (session.clientSocket == netio::kNoSocket || !netio::Connect(session.clientSocket, address)) std::abort();
        session.isHost = 1;
        if (!session.startThread(NetworkThreadMain)) std::abort();
        if (std::strcmp(NETADDPLAYER_S("host player").cStr(), "-1") == 0) std::abort();
        // The network thread stops before the libraries' statics go.
        std::atexit([] { NetSessionInstance->stopThread(); });
        return address.port;
    }();
    return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int raw = ConnectToLoopback(HostedSession());
    if (raw < 0) std::abort();
    std::vector<uint8_t> stream;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        const uint8_t header[4] = {'N', 'L', uint8_t(length >> 8), uint8_t(length)};
        stream.insert(stream.end(), header, header + 4);
        stream.insert(stream.end(), data + at, data + at + length);
        at += length;
    }
    WriteAll(raw, stream.data(), stream.size());
    ::shutdown(raw, SHUT_WR);
    if (!DrainUntilClosed(raw, 20000)) {
        NetSession& session = *NetSessionInstance;
        std::fprintf(stderr, "the host never let the connection go: thread running %d, stop requested %d, %zu host players\n",
                     session.threadRunning, session.stopRequested, session.hostPlayers.size());
        std::abort();
    }
    ::close(raw);
    // The local player's texts are taken as a program would.
    while (NETRECEIVE_S("101").cStr()[0] != '\0') {
    }
    return 0;
}
