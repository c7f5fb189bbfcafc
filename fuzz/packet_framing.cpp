// The message framing of packet sockets: any bytes arrive on the TCP stream
// of a netio packet socket, which reads whole messages from them until the
// stream ends; and the frame header decoder on the first four bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/loopback.h"
#include "network/netio.h"
#include "network/netio_framing.h"

namespace {

// The library's listening packet socket, opened once; its port.
netio::Socket Listener(uint16_t* port) {
    static uint16_t listenPort = 0;
    static const netio::Socket listener = [] {
        netio::Startup();
        netio::SelectNetwork(netio::kNetworkIp);
        netio::EnableOption(netio::kBlockingIo);
        const netio::Socket socket = netio::Open(0, netio::kReliablePackets);
        netio::Address address;
        if (socket == netio::kNoSocket || !netio::Listen(socket) || !netio::GetLocalAddress(socket, &address)) {
            std::abort();
        }
        listenPort = address.port;
        return socket;
    }();
    *port = listenPort;
    return listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= netio::kFrameHeaderSize) netio::DecodeFrameHeader(data);
    uint16_t port = 0;
    const netio::Socket listener = Listener(&port);
    const int raw = ConnectToLoopback(port);
    if (raw < 0) std::abort();
    const netio::Socket accepted = netio::AcceptConnection(listener);
    if (accepted == netio::kNoSocket) std::abort();
    // Loopback buffers hold far more than the fuzzer's inputs: the whole
    // stream is written and ended before the library reads it.
    WriteAll(raw, data, std::min<size_t>(size, 1 << 16));
    ::shutdown(raw, SHUT_WR);
    static uint8_t message[netio::kMaxMessageSize];
    for (int reads = 0; reads < 100000; ++reads) {
        if (netio::Read(accepted, message, reads % 2 == 0 ? netio::kMaxMessageSize : 64) < 0) {
            const int error = netio::LastError();
            if (error == netio::kMessageEnd || error == netio::kDisconnected) break;
        }
    }
    netio::Close(accepted);
    ::close(raw);
    return 0;
}
