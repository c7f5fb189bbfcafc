#include "network/net_records.h"

#include <cstring>

namespace {
constexpr uint8_t kMagic[4] = {'S', 'R', 'V', 'N'};
}  // namespace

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
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
}

void NetPacket::setField(int offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    uint8_t* at = bytes.data() + offset;
    at[0] = static_cast<uint8_t>(bits);
    at[1] = static_cast<uint8_t>(bits >> 8);
    at[2] = static_cast<uint8_t>(bits >> 16);
    at[3] = static_cast<uint8_t>(bits >> 24);
}
