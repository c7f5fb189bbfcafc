// Groups of sockets of the netio library, polled together.
#pragma once

#include <vector>

#include "network/netio_socket.h"
#include "network/netio_wakeup.h"

namespace netio {

using Group = int;
constexpr Group kNoGroup = -1;

// Statuses for PollGroup.
enum PollStatus : int {
    // Sockets with something to read: a whole message (packet sockets), any
    // bytes (stream sockets), a waiting connection (listening sockets), or the
    // end or failure of the connection, which the next read reports.
    kReadStatus = 80,
};

Group CreateGroup();
bool DestroyGroup(Group group);
bool AddToGroup(Group group, Socket socket);
bool RemoveFromGroup(Group group, Socket socket);

// Fills `ready` with at most `capacity` sockets of the group that have the
// status, in the group's order, and returns their count; -1 on failure.
// Waits up to `timeoutMs` milliseconds for the first one (0: no wait,
// negative: no limit).
int PollGroup(Group group, int status, Socket* ready, int capacity, int timeoutMs);

// FlushWrites for every member of the group. A member whose connection ends
// by it shows in the next PollGroup, whose read then reports kDisconnected.
bool FlushGroup(Group group);

// Waits up to `timeoutMs` milliseconds (negative: no limit) until there is
// work for the owner of the group: a member, or one of `others`, has
// something to read (as kReadStatus tells it, and without reading it) or can
// take more of the bytes it holds back; or `wakeup` is called (the call is
// then taken). Returns at once when one of the sockets already holds a whole
// message or is broken. 1 when something may be ready, 0 when the time ran
// out, -1 on failure.
int WaitForActivity(Group group, const std::vector<Socket>& others, Wakeup& wakeup, int timeoutMs);

}  // namespace netio
