#include "network/net_send_packet.h"

bool sendPacket(netio::Socket socket, NetPacket& packet) {
    packet.stampMagic();
    const int32_t length = packet.length();
    if (length < 0 || length > kNetPacketMaxPayload) {
        return false;
    }
    int position = 0;
    int remaining = length + kNetPacketWireOverhead;
    while (remaining > 0) {
        const int written = netio::Write(socket, packet.bytes.data() + position, remaining);
        if (written == -1) {
            // One more try; the packet is sent only when that try takes the
            // rest. A connection that refused it for being behind may take it
            // now.
            return netio::Write(socket, packet.bytes.data() + position, remaining) == remaining;
        }
        position += written;
        remaining -= written;
    }
    return true;
}
