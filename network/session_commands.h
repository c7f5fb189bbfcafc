// The BASIC commands of a network session. They work on NetSessionInstance
// and run on the program's thread; without a session they give their
// failure results.
#pragma once

#include <cstdint>

#include "core/dyn_string.h"
#include "network/net_records.h"
#include "network/net_session.h"

// The sender id of the text NETRECEIVE$ took last; 0 until then.
extern int32_t NetLastSender;

// The port NETHOST listens on for its port$: 26000 for a value of 0 or less
// (or no number), else the low 16 bits of the value.
uint16_t SessionPort(const DynString& port);

// Sends the query in `packet` (type, length and payload filled in) as the
// session's hidden query player, made on first use, and waits for the host's
// answer, which replaces the packet. 1 with an answer, 0 without.
int NetQuery(NetSession* session, NetPacket& packet);

// Resets the session, listens on the port, connects this machine's client
// connection to it and starts the network thread. 1 on success, else 0.
double NETHOST(double unused1, double unused2, const DynString& port);
// A new local player's id as text, or -1 when the host gave none in time.
DynString NETADDPLAYER_S(const DynString& name);
// Sends a text from one player to another (to$ 0: to every player). 1 when written.
double NETSEND(const DynString& from, const DynString& to, const DynString& text);
// The next text for a local player, or an empty text.
DynString NETRECEIVE_S(const DynString& id);
DynString NETLASTSENDER_S();
// Tells the host that the player leaves; always 1.
double NETREMOVEPLAYER(const DynString& id);
// The host's count of visible players; 0 on failure.
double NETPLAYERCOUNT();
// The id of the visible player at the index; "0" on failure.
DynString NETPLAYERID_S(double index);
// The player's name; "NO_DATA" when the host gives none.
DynString NETPLAYERNAME_S(const DynString& id);
// Resets the session and lists this machine's addresses as "a.b.c.d:26000",
// joined by "|".
DynString NETLOCALADDRESSES_S();
