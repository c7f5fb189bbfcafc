#include "network/http_download.h"

#include <cstdint>
#include <cstdio>

#include "core/number_conversion.h"
#include "files/file_channel.h"
#include "network/netio.h"

namespace {

constexpr int kBufferSize = 4096;

// Finds the end of the response header across the chunks of the response: it
// ends at the first empty line, whether lines end with CR LF or LF alone.
class HeaderSkipper {
public:
    // The offset in the chunk where the body starts, or `size` when the
    // header goes on past the chunk.
    int bodyStart(const char* chunk, int size) {
        if (over_) return 0;
        for (int i = 0; i < size; ++i) {
            if (chunk[i] == '\r') continue;
            lineEnds_ = chunk[i] == '\n' ? lineEnds_ + 1 : 0;
            if (lineEnds_ == 2) {
                over_ = true;
                return i + 1;
            }
        }
        return size;
    }

private:
    int lineEnds_ = 0;
    bool over_ = false;
};

// The download's socket: opened with the library's blocking mode, which is
// put back as it was at once, so that sockets of a running session opened
// later keep waiting neither on reads nor on writes.
netio::Socket OpenBlockingSocket() {
    const bool wasBlocking = netio::IsOptionEnabled(netio::kBlockingIo);
    const bool wasCounting = netio::IsOptionEnabled(netio::kSocketStats);
    netio::EnableOption(netio::kSocketStats);
    netio::EnableOption(netio::kBlockingIo);
    const netio::Socket socket = netio::Open(0, netio::kReliable);
    if (!wasBlocking) netio::DisableOption(netio::kBlockingIo);
    if (!wasCounting) netio::DisableOption(netio::kSocketStats);
    return socket;
}

// Sends the request and streams the body into `file` (dropped when null).
// 1 when the server ended the connection in order.
int Transfer(netio::Socket socket, const char* host, const char* path, FILE* file) {
    char buffer[kBufferSize];
    const int length = std::snprintf(buffer, sizeof buffer,
                                     "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Sorvane game\r\n\r\n",
                                     path, host);
    if (length < 0 || length >= kBufferSize) return 0;  // the request does not fit
    if (netio::Write(socket, buffer, length) == -1) return 0;
    HeaderSkipper header;
    for (;;) {
        const int got = netio::Read(socket, buffer, kBufferSize - 1);
        if (got < 0) break;
        const int start = header.bodyStart(buffer, got);
        if (file != nullptr && start < got) {
            std::fwrite(buffer + start, 1, static_cast<size_t>(got - start), file);
        }
    }
    return netio::LastError() == netio::kMessageEnd ? 1 : 0;
}

}  // namespace

int HttpGetToFile(const char* host, const char* path, int port, const char* fileName) {
    if (!netio::Startup()) return 0;
    netio::SelectNetwork(netio::kNetworkIp);
    int result = 0;
    netio::Socket socket = netio::kNoSocket;
    netio::Address server;
    if (netio::ResolveName(host, &server)) {
        netio::SetAddressPort(&server, static_cast<uint16_t>(port & 0xFFFF));
        socket = OpenBlockingSocket();
        if (socket != netio::kNoSocket && netio::Connect(socket, server)) {
            FILE* file = OpenForWriting(fileName);
            result = Transfer(socket, host, path, file);
            if (file != nullptr) std::fclose(file);
        }
    }
    netio::Close(socket);
    netio::Shutdown();
    return result;
}

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file) {
    return HttpGetToFile(host.cStr(), path.cStr(), TruncateToInt(port), file.cStr());
}
