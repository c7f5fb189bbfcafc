// The records of a network session: the packet that travels between the
// machines of a session, the player record, and the two lists built of them.
#pragma once

#include <array>
#include <cstdint>
#include <list>

// Packet types (wire values of the `type` byte).
enum NetMessageType : uint8_t {
    NETMSG_JOIN = 1,
    NETMSG_JOINED = 2,
    NETMSG_TEXT = 3,
    NETMSG_LEAVE = 4,
    NETMSG_COUNT = 101,
    NETMSG_PLAYERID = 102,
    NETMSG_PLAYERNAME = 103,
    NETMSG_PING = 104,
};

constexpr int kNetPacketSize = 1044;
constexpr int kNetPacketHeaderSize = 17;
constexpr int kNetPacketMaxPayload = 1024;
// On the wire a packet takes its payload length plus this many bytes: the
// header and the three buffer bytes after the payload.
constexpr int kNetPacketWireOverhead = 20;

// One packet in its 1044-byte buffer. The header fields are little-endian and
// packed: magic "SRVN" (bytes 0-3), type (4), payload length (5-8), receiver
// id (9-12; 0 the host, -1 every player), sender id (13-16), payload from 17.
struct NetPacket {
    // A fresh packet: the magic set, every field 0, an empty text payload.
    NetPacket();

    uint8_t type() const { return bytes[4]; }
    void setType(uint8_t type) { bytes[4] = type; }
    int32_t length() const { return field(5); }
    void setLength(int32_t length) { setField(5, length); }
    int32_t receiver() const { return field(9); }
    void setReceiver(int32_t id) { setField(9, id); }
    int32_t sender() const { return field(13); }
    void setSender(int32_t id) { setField(13, id); }
    uint8_t* payload() { return bytes.data() + kNetPacketHeaderSize; }
    const uint8_t* payload() const { return bytes.data() + kNetPacketHeaderSize; }
    // The payload as one little-endian int32 (queries and their answers).
    int32_t payloadInt() const { return field(kNetPacketHeaderSize); }
    void setPayloadInt(int32_t value) { setField(kNetPacketHeaderSize, value); }

    void stampMagic();
    bool hasMagic() const;

    std::array<uint8_t, kNetPacketSize> bytes;
    // Memory only, never on the wire: on the host, the socket of the accepted
    // connection the packet was read from; -1 for every other packet.
    int32_t arrivedOn = -1;

private:
    int32_t field(int offset) const;
    void setField(int offset, int32_t value);
};

// A queue of received packets, oldest first.
using PacketQueue = std::list<NetPacket>;

// A player of the session. Its first 140 bytes on the wire (the payload of a
// join) are connection, id, hidden, hostFlag and name, little-endian.
struct NetPlayer {
    int32_t connection = -1;  // hostPlayers: the socket the player joined through
    // -1 new, -3 join sent, -2 given up, 0 or more: the id the host gave.
    int32_t id = -1;
    uint8_t hidden = 0;    // the query player: not counted, listed or broadcast to
    uint8_t hostFlag = 0;  // set from the session's isHost when a local player is made
    char name[128] = {};   // NUL-terminated, at most 127 characters
    PacketQueue packets;   // received text packets for this player
};

constexpr int kNetPlayerWireSize = 152;
constexpr int kNetPlayerNameSize = 128;

// Writes the player's 152-byte record as a join carries it: connection, id,
// hidden, hostFlag, name, then 14 bytes of 0 (padding and the queue's place).
void WritePlayerRecord(const NetPlayer& player, uint8_t* out);

// The name and hidden flag of a received join payload; the name ends at its
// NUL or after 127 characters, whichever comes first.
NetPlayer ReadJoinedPlayer(const uint8_t* record);

using PlayerList = std::list<NetPlayer>;
