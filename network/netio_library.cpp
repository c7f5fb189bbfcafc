/*
 * Holds the process-wide registry of sockets and groups, counts Startup and Shutdown calls, and
 * keeps the network choice and the two options. Every call works under the registry lock. Only the
 * Shutdown that brings the user count to 0 empties the registry.
 */
#include "network/netio_library.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "network/netio_error.h"
#include "network/netio_registry.h"

namespace netio {
namespace detail {

SocketState::SocketState(int descriptor, int connectionType, bool blockingIo, bool stats)
    : fd(descriptor), type(connectionType), blocking(blockingIo), countBytes(stats) {}

// The descriptor closes when the state itself is destroyed, not when the registry drops it.
SocketState::~SocketState() {
    ::close(fd);
}

Registry& TheRegistry() {
    // Never destroyed: a session's thread may still be using the table while
    // the process runs its exit handlers, which stop that thread.
    static Registry* registry = new Registry;
    return *registry;
}

SocketRef FindSocket(Socket socket) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Records kNotInitialized or kInvalidSocket and gives a null reference.
    if (registry.users == 0) return Fail(kNotInitialized, nullptr);
    auto found = registry.sockets.find(socket);
    if (found == registry.sockets.end()) return Fail(kInvalidSocket, nullptr);
    return found->second;
}

int FailWithErrno(int errnoValue) {
    // Connection failures map to kDisconnected, refusals and unconnected sockets to their own
    // codes, and any other errno to kSystemError; the result is always -1.
    switch (errnoValue) {
        case ECONNRESET:
        case EPIPE:
        case ECONNABORTED:
        case ENETRESET:
        case ETIMEDOUT:
        case EHOSTUNREACH:
        case ENETUNREACH:
            SetLastError(kDisconnected);
            break;
        case ECONNREFUSED:
            SetLastError(kConnectionRefused);
            break;
        case ENOTCONN:
            SetLastError(kNotConnected);
            break;
        default:
            SetLastError(kSystemError);
            break;
    }
    return -1;
}

}  // namespace detail

bool Startup() {
    detail::Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Always succeeds; each call must be matched by one Shutdown.
    ++registry.users;
    return true;
}

void Shutdown() {
    detail::Registry& registry = detail::TheRegistry();
    std::map<Socket, detail::SocketRef> closing;
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        // A Shutdown with no users, or one that leaves users, changes nothing.
        if (registry.users == 0 || --registry.users > 0) {
            return;
        }
        // The sockets are moved out under the lock and shut down without it.
        closing.swap(registry.sockets);
        registry.groups.clear();
        registry.networkSelected = false;
        registry.blockingIo = false;
        registry.socketStats = false;
    }
    // Wake any thread still waiting on one of them; the descriptors close when
    // the last user lets go.
    for (auto& entry : closing) {
        ::shutdown(entry.second->fd, SHUT_RDWR);
    }
}

bool SelectNetwork(int networkType) {
    detail::Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.users == 0) return Fail(kNotInitialized, false);
    // kNetworkIp is the only network accepted.
    if (networkType != kNetworkIp) return Fail(kInvalidArgument, false);
    registry.networkSelected = true;
    return true;
}

namespace {

bool SetOption(int option, bool on) {
    detail::Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.users == 0) return Fail(kNotInitialized, false);
    // Only kBlockingIo and kSocketStats exist; any other option records kInvalidArgument.
    switch (option) {
        case kBlockingIo:
            registry.blockingIo = on;
            return true;
        case kSocketStats:
            registry.socketStats = on;
            return true;
        default:
            return Fail(kInvalidArgument, false);
    }
}

}  // namespace

bool EnableOption(int option) {
    return SetOption(option, true);
}

bool DisableOption(int option) {
    return SetOption(option, false);
}

// Unlike SetOption, this does not require a Startup in force.
bool IsOptionEnabled(int option) {
    detail::Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    switch (option) {
        case kBlockingIo:
            return registry.blockingIo;
        case kSocketStats:
            return registry.socketStats;
        default:
            return Fail(kInvalidArgument, false);
    }
}

}  // namespace netio
