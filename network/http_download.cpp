#include "network/http_download.h"

#include <cstdint>
#include <cstdio>

#include "core/number_conversion.h"
#include "files/file_channel.h"
#include "network/http_response_header.h"
#include "network/netio.h"

namespace {

constexpr int kBufferSize = 4096;
// How long the download waits for the next bytes of the response before it
// gives up. Thirty seconds outlasts a slow server or a stalled mobile link
// that is still alive; a server that says nothing for that long is not
// going to finish.
constexpr int kIdleLimitMs = 30000;
int IdleLimitMs = kIdleLimitMs;

// Waits until the socket has bytes or its end to read: false when none came
// within the idle limit.
bool WaitForResponse(netio::Socket socket) {
    const netio::Group group = netio::CreateGroup();
    netio::Socket ready = netio::kNoSocket;
    const bool readable = group != netio::kNoGroup && netio::AddToGroup(group, socket) &&
                          netio::PollGroup(group, netio::kReadStatus, &ready, 1, IdleLimitMs) == 1;
    netio::DestroyGroup(group);
    return readable;
}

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
// 1 when the whole body of a successful response came and the server ended
// the connection in order: a status of 2xx, a body as long as its
// Content-Length says, not in chunks, and no wait beyond the idle limit.
int Transfer(netio::Socket socket, const char* host, const char* path, FILE* file) {
    char buffer[kBufferSize];
    const int length = std::snprintf(buffer, sizeof buffer,
                                     "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Sorvane game\r\n\r\n",
                                     path, host);
    if (length < 0 || length >= kBufferSize) return 0;  // the request does not fit
    if (netio::Write(socket, buffer, length) == -1) return 0;
    HttpResponseHeader header;
    int64_t bodyBytes = 0;
    for (;;) {
        if (!WaitForResponse(socket)) return 0;
        const int got = netio::Read(socket, buffer, kBufferSize - 1);
        if (got < 0) break;
        const bool wasComplete = header.complete();
        const int start = header.take(buffer, got);
        if (!header.complete()) continue;
        if (!wasComplete) {
            const int status = header.status();
            if (status < 200 || status > 299 || header.chunked()) return 0;
        }
        bodyBytes += got - start;
        if (file != nullptr && start < got) {
            std::fwrite(buffer + start, 1, static_cast<size_t>(got - start), file);
        }
    }
    if (netio::LastError() != netio::kMessageEnd || !header.complete()) return 0;
    return header.contentLength() < 0 || bodyBytes >= header.contentLength() ? 1 : 0;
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
            if (file != nullptr && std::fclose(file) != 0) result = 0;
            // A failed download leaves no file behind: a part of a body, or an
            // error page, is not the file that was asked for.
            if (file != nullptr && result == 0) std::remove(fileName);
        }
    }
    netio::Close(socket);
    netio::Shutdown();
    return result;
}

void SetDownloadIdleLimit(int milliseconds) {
    IdleLimitMs = milliseconds > 0 ? milliseconds : kIdleLimitMs;
}

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file) {
    return HttpGetToFile(host.cStr(), path.cStr(), TruncateToInt(port), file.cStr());
}
