// The one way every part of a network session writes a packet.
#pragma once

#include "network/net_records.h"
#include "network/netio_socket.h"

// Stamps the magic and writes the packet's length + 20 bytes on the socket.
// A failed write is tried once more with what remains; the send succeeds
// only when that try takes it.
// A packet whose length lies outside 0..1024 is not written at all.
bool sendPacket(netio::Socket socket, NetPacket& packet);
