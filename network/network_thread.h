// The background thread of a hosted network session: it sends the joins of
// new local players, reads every socket of the session, does the host's work
// (accepting connections, recording players, answering queries, forwarding
// texts) and hands texts, ids and answers to this machine's players.
#pragma once

#include <cstdint>

#include "network/net_session.h"

// The thread body; `argument` is the NetSession. Start it with
// NetSession::startThread; it runs until the session asks it to stop or
// accepting connections fails for good.
void* NetworkThreadMain(void* argument);

// The thread's work on one received read of `size` bytes, as if a cycle had
// read it from `connection` (an accepted connection of the host, or -1 for
// the client connection): a read that is no packet is dropped, a packet is
// checked, delivered, answered or forwarded. Only while no thread runs on the
// session.
void HandleReceivedPacket(NetSession& session, const uint8_t* bytes, int size, netio::Socket connection);

// For tests, set while no session runs: the longest wait of a cycle for the
// sockets and the wake-up call (0 or less: the usual 100 ms), and how many
// connections with no player joined a host keeps (0 or less: the usual 64).
void SetNetworkWaitLimit(int milliseconds);
void SetSilentConnectionLimit(int count);

// The cycles that network threads have run so far: one for every wait that
// ended.
unsigned NetworkThreadCycles();
