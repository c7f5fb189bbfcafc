#include "network/http_download.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "core/number_conversion.h"
#include "files/fopen_case.h"
#include "files/replacement_file.h"
#include "network/http_response_header.h"
#include "network/netio.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBufferSize = 4096;
// How long the download waits for the next bytes of the response before it
// gives up. Thirty seconds outlasts a slow server or a stalled mobile link
// that is still alive; a server that says nothing for that long is not
// going to finish.
constexpr int kIdleLimitMs = 30000;
// The whole header must have come this long after the request: a server that
// trickles it a byte at a time never lets the idle limit run out.
constexpr int kHeaderLimitMs = 30000;

// The limits in force: the usual ones unless a test set shorter ones.
DownloadLimits Limits;

int LimitOr(int limitMs, int usualMs) {
    return limitMs > 0 ? limitMs : usualMs;
}

// Waits until the socket has bytes or its end to read: false when none came
// within `timeoutMs`.
bool WaitForResponse(netio::Socket socket, int timeoutMs) {
    const netio::Group group = netio::CreateGroup();
    netio::Socket ready = netio::kNoSocket;
    const bool readable = group != netio::kNoGroup && netio::AddToGroup(group, socket) &&
                          netio::PollGroup(group, netio::kReadStatus, &ready, 1, timeoutMs) == 1;
    netio::DestroyGroup(group);
    return readable;
}

// Milliseconds from now to `deadline`, 0 once it has passed.
int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<decltype(left)>(left, 0));
}

// The download's socket waits on reads and writes, and counts its bytes. It
// is given those modes alone: a session running meanwhile keeps making and
// accepting sockets that never wait.
netio::Socket OpenBlockingSocket() {
    netio::SocketModes modes;
    modes.blocking = true;
    modes.countBytes = true;
    return netio::OpenWithModes(0, netio::kReliable, modes);
}

// Sends the request and streams the body into `file`. 1 when the whole body
// of a successful response came and the server ended the connection in
// order: a status of 2xx, a body as long as its Content-Length says (bytes
// past that length are no part of it and are not written), not in chunks,
// every byte written, and no wait beyond the limits.
int Transfer(netio::Socket socket, const char* host, const char* path, ReplacementFile* file) {
    char buffer[kBufferSize];
    const int length = std::snprintf(buffer, sizeof buffer,
                                     "GET %s HTTP/1.0\r\nHost:%s\r\nAccept: */*\r\nUser-Agent: Sorvane game\r\n\r\n",
                                     path, host);
    if (length < 0 || length >= kBufferSize) return 0;  // the request does not fit
    const int idleLimitMs = LimitOr(Limits.idleMs, kIdleLimitMs);
    const Clock::time_point headerDeadline =
        Clock::now() + std::chrono::milliseconds(LimitOr(Limits.headerMs, kHeaderLimitMs));
    if (netio::Write(socket, buffer, length) == -1) return 0;
    HttpResponseHeader header;
    int64_t bodyLength = HttpResponseHeader::kNoLength;
    int64_t bodyBytes = 0;
    for (;;) {
        const int waitMs =
            header.complete() ? idleLimitMs : std::min(idleLimitMs, MillisecondsUntil(headerDeadline));
        if (!WaitForResponse(socket, waitMs)) return 0;
        const int got = netio::Read(socket, buffer, kBufferSize - 1);
        if (got < 0) break;
        const bool wasComplete = header.complete();
        const int start = header.take(buffer, got);
        if (!header.complete()) continue;
        if (!wasComplete) {
            const int status = header.status();
            bodyLength = header.contentLength();
            if (status < 200 || status > 299 || header.chunked() || bodyLength == HttpResponseHeader::kBadLength) {
                return 0;
            }
        }
        int64_t take = got - start;
        if (bodyLength >= 0) take = std::min(take, bodyLength - bodyBytes);
        bodyBytes += take;
        if (!file->write(buffer + start, static_cast<size_t>(take))) return 0;
    }
    if (netio::LastError() != netio::kMessageEnd || !header.complete()) return 0;
    return bodyLength == HttpResponseHeader::kNoLength || bodyBytes == bodyLength ? 1 : 0;
}

// Downloads into `fileName` over a connected socket. A failed download, for
// whatever reason, leaves the file as it was.
int DownloadTo(netio::Socket socket, const char* host, const char* path, const char* fileName) {
    // A name that differs from an existing file's only in case stands for
    // that file, as everywhere the runtime opens files.
    ReplacementFile file(MatchCase(fileName));
    int result = file.good() ? Transfer(socket, host, path, &file) : 0;
    if (result == 1 && !file.commit()) result = 0;
    if (file.failed()) {
        std::printf("can't write to file: %s\n", fileName);
        WarnNotWritten(fileName, file.cause(), file.oldFileAfterFailure());
    }
    return result;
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
        if (socket != netio::kNoSocket &&
            netio::ConnectWithin(socket, server, LimitOr(Limits.connectMs, netio::kConnectTimeoutMs))) {
            result = DownloadTo(socket, host, path, fileName);
        }
    }
    netio::Close(socket);
    netio::Shutdown();
    return result;
}

void SetDownloadLimits(const DownloadLimits& limits) {
    Limits = limits;
}

double WEBDOWNLOAD(const DynString& host, const DynString& path, double port, const DynString& file) {
    return HttpGetToFile(host.cStr(), path.cStr(), TruncateToInt(port), file.cStr());
}
