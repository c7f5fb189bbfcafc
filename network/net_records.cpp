/*
 * Lays out packets and player records byte by byte in little-endian order, so the wire format does
 * not depend on the machine's byte order; NetPacket's setters and WritePlayerRecord share
 * PutInt32.
 */
#include "network/net_records.h"

#include <cstring>

namespace {
constexpr uint8_t kMagic[4] = {'S', 'R', 'V', 'N'};
constexpr int kHiddenOffset = 8;
constexpr int kNameOffset = 10;

void PutInt32(uint8_t* at, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}
}  // namespace

void WritePlayerRecord(const NetPlayer& player, uint8_t* out) {
    // Zeroing first leaves the 14 bytes after the name as 0.
    std::memset(out, 0, kNetPlayerWireSize);
    PutInt32(out, player.connection);
    PutInt32(out + 4, player.id);
    out[kHiddenOffset] = player.hidden;
    out[kHiddenOffset + 1] = player.hostFlag;
    // All 128 name bytes go out, including whatever follows its NUL.
    std::memcpy(out + kNameOffset, player.name, kNetPlayerNameSize);
}

NetPlayer ReadJoinedPlayer(const uint8_t* record) {
    NetPlayer player;
    player.hidden = record[kHiddenOffset];
    // At most 127 bytes are copied and the last place is forced to NUL, so an unterminated name is
    // cut; connection and id keep their defaults.
    std::memcpy(player.name, record + kNameOffset, kNetPlayerNameSize - 1);
    player.name[kNetPlayerNameSize - 1] = '\0';
    return player;
}

NetPacket::NetPacket() {
    bytes.fill(0);
    stampMagic();
}

void NetPacket::stampMagic() {
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
}

bool NetPacket::hasMagic() const {
    return std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

int32_t NetPacket::field(int offset) const {
    const uint8_t* at = bytes.data() + offset;
    // Assembled in uint32_t, so shifting the top byte into place cannot overflow a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

void NetPacket::setField(int offset, int32_t value) {
    PutInt32(bytes.data() + offset, value);
}
