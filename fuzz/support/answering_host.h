// A host of a network session that answers everything at once, for the
// targets that run the network commands: a thread of the target's own on a
// loopback port, speaking the session's framed packets. It gives every join
// the next id from 101 on, answers every count (three players), id (201 to
// 203 for the indexes 0 to 2, else 0) and name query (a name for any id),
// sends every text back as it came, and takes leaves in silence.
//
// The runtime's session joins it as a machine that joined a remote host
// would: NETPLAYERCOUNT, NETPLAYERID$ and NETPLAYERNAME$ then get their
// answer in a round trip, where with no host they would wait out their full
// wait for an answer on every call.
#pragma once

// Makes NetSessionInstance (which must exist) a client of the answering host
// and starts its network thread; the first call only. Aborts when the host
// cannot be set up.
void JoinAnsweringHostOnce();
