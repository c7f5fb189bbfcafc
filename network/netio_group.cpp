/*
 * Keeps groups of sockets in the shared registry and answers readiness questions about their
 * members. Each call takes the registry lock only long enough to find the group and take its
 * member references, then polls without it. For packet sockets, readiness means a whole message is
 * buffered, so IsReadable and HoldsWholeMessage look at the socket's pending bytes under its read
 * lock, and HoldsBackBytes looks at its outgoing bytes under the write lock. Last errors that
 * these checks set are put back, so the caller's next read reports them.
 */
#include "network/netio_group.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "network/netio_error.h"
#include "network/netio_framing.h"
#include "network/netio_registry.h"

namespace netio {

namespace {

using detail::Registry;
using detail::SocketRef;

// Whether a member socket has something for Read or AcceptConnection now.
bool IsReadable(detail::SocketState& state) {
    if (state.broken) return true;
    if (state.type == kReliablePackets && !state.listening) {
        std::lock_guard<std::mutex> hold(state.readLock);
        const int saved = LastError();
        // The pull may read from the system into the pending bytes; only whether a message is now
        // whole counts here.
        const bool ready = detail::PullMessage(state) != 0;
        SetLastError(saved);  // the read that follows reports what happened
        return ready;
    }
    // Stream and listening sockets ask the system, with no wait.
    pollfd entry{state.fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

// Whether a packet socket already holds a whole message that a read takes
// without the system.
bool HoldsWholeMessage(detail::SocketState& state) {
    if (state.type != kReliablePackets || state.listening) return false;
    std::lock_guard<std::mutex> hold(state.readLock);
    const std::vector<uint8_t>& pending = state.pending;
    // A bad header decodes to -1, which as size_t wraps the sum to 3; a buffer of at least 4 bytes
    // never matches it, so it is not counted whole.
    return pending.size() >= kFrameHeaderSize &&
           pending.size() == kFrameHeaderSize + static_cast<size_t>(DecodeFrameHeader(pending.data()));
}

bool HoldsBackBytes(detail::SocketState& state) {
    std::lock_guard<std::mutex> hold(state.writeLock);
    return state.outgoingStart < state.outgoing.size();
}

}  // namespace

Group CreateGroup() {
    Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (registry.users == 0) return Fail(kNotInitialized, kNoGroup);
    // Skips ids still in use, wrapping from INT_MAX to 0, so a new group never takes an existing
    // one's id.
    while (registry.groups.count(registry.nextGroup) != 0) {
        registry.nextGroup = registry.nextGroup == INT_MAX ? 0 : registry.nextGroup + 1;
    }
    const Group group = registry.nextGroup;
    registry.nextGroup = group == INT_MAX ? 0 : group + 1;
    // Makes the group's empty member list.
    registry.groups[group];
    return group;
}

namespace {

// The members of a group, with the registry locked; null with the error
// recorded when there is no such group.
std::vector<Socket>* FindGroup(Registry& registry, Group group) {
    // The registry lock must be held by the caller.
    if (registry.users == 0) return Fail(kNotInitialized, nullptr);
    auto found = registry.groups.find(group);
    if (found == registry.groups.end()) return Fail(kInvalidGroup, nullptr);
    return &found->second;
}

}  // namespace

bool DestroyGroup(Group group) {
    Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    if (FindGroup(registry, group) == nullptr) return false;
    registry.groups.erase(group);
    return true;
}

bool AddToGroup(Group group, Socket socket) {
    Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    std::vector<Socket>* members = FindGroup(registry, group);
    if (members == nullptr) return false;
    if (registry.sockets.count(socket) == 0) return Fail(kInvalidSocket, false);
    // Adding a socket twice leaves one entry.
    if (std::find(members->begin(), members->end(), socket) == members->end()) {
        members->push_back(socket);
    }
    return true;
}

bool RemoveFromGroup(Group group, Socket socket) {
    Registry& registry = detail::TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    std::vector<Socket>* members = FindGroup(registry, group);
    if (members == nullptr) return false;
    auto found = std::find(members->begin(), members->end(), socket);
    if (found == members->end()) return Fail(kInvalidSocket, false);
    members->erase(found);
    return true;
}

bool FlushGroup(Group group) {
    std::vector<Socket> members;
    {
        Registry& registry = detail::TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        std::vector<Socket>* sockets = FindGroup(registry, group);
        if (sockets == nullptr) return false;
        // The member list is copied so the flushes run without the registry lock.
        members = *sockets;
    }
    const int saved = LastError();
    for (Socket socket : members) FlushWrites(socket);
    // Restores the error from before the flushes.
    SetLastError(saved);  // a member's failure is reported by its next read
    return true;
}

int PollGroup(Group group, int status, Socket* ready, int capacity, int timeoutMs) {
    if (status != kReadStatus || ready == nullptr || capacity < 0) return Fail(kInvalidArgument, -1);
    std::vector<std::pair<Socket, SocketRef>> members;
    {
        Registry& registry = detail::TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        std::vector<Socket>* sockets = FindGroup(registry, group);
        if (sockets == nullptr) return -1;
        for (Socket socket : *sockets) {
            // The references are taken under the lock, so the loop below runs without it.
            members.emplace_back(socket, registry.sockets.at(socket));
        }
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int count = 0;
        for (auto& member : members) {
            if (count == capacity) break;
            if (IsReadable(*member.second)) ready[count++] = member.first;
        }
        // An empty group or a capacity of 0 returns 0 at once, without waiting.
        if (count > 0 || members.empty() || capacity == 0) return count;
        int waitMs = -1;
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // With timeoutMs 0 the deadline is now, so one pass over the members and then 0.
            if (left <= 0) return 0;
            waitMs = static_cast<int>(left);
        }
        std::vector<pollfd> entries;
        for (auto& member : members) entries.push_back(pollfd{member.second->fd, POLLIN, 0});
        // POLLIN can fire for part of a message, so the loop checks again with the time left; an
        // EINTR also just goes round again.
        if (::poll(entries.data(), entries.size(), waitMs) < 0 && errno != EINTR) {
            return detail::FailWithErrno(errno);
        }
    }
}

int WaitForActivity(Group group, const std::vector<Socket>& others, Wakeup& wakeup, int timeoutMs) {
    std::vector<SocketRef> watched;
    {
        Registry& registry = detail::TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        std::vector<Socket>* members = FindGroup(registry, group);
        if (members == nullptr) return -1;
        for (Socket socket : *members) watched.push_back(registry.sockets.at(socket));
        for (Socket socket : others) {
            auto found = registry.sockets.find(socket);
            if (found == registry.sockets.end()) return Fail(kInvalidSocket, -1);
            watched.push_back(found->second);
        }
    }
    std::vector<pollfd> entries;
    entries.reserve(watched.size() + 1);
    for (const SocketRef& state : watched) {
        // A broken socket or a whole buffered message is work already, so there is no poll.
        if (state->broken || HoldsWholeMessage(*state)) return 1;
        // POLLOUT is watched only while bytes are held back, so an idle writable socket does not
        // end the wait.
        const short events = HoldsBackBytes(*state) ? POLLIN | POLLOUT : POLLIN;
        entries.push_back(pollfd{state->fd, events, 0});
    }
    // The wakeup descriptor is added last, which is why entries.back() is checked for it after the
    // poll.
    if (wakeup.descriptor() >= 0) entries.push_back(pollfd{wakeup.descriptor(), POLLIN, 0});
    const int result = ::poll(entries.data(), entries.size(), timeoutMs);
    if (result < 0 && errno != EINTR) return detail::FailWithErrno(errno);
    if (wakeup.descriptor() >= 0 && entries.back().revents != 0) wakeup.take();
    // An EINTR poll returns -1 and so gives 1 here.
    return result == 0 ? 0 : 1;  // an interrupted wait may have missed something
}

}  // namespace netio
