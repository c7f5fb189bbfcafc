// The background thread of a hosted network session: it sends the joins of
// new local players, reads every socket of the session, does the host's work
// (accepting connections, recording players, answering queries, forwarding
// texts) and hands texts, ids and answers to this machine's players.
#pragma once

// The thread body; `argument` is the NetSession. Start it with
// NetSession::startThread; it runs until the session asks it to stop or
// accepting connections fails for good.
void* NetworkThreadMain(void* argument);
