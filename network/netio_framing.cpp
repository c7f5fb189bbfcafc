/*
 * Writes and checks the four-byte frame header: two marker bytes, then the length, high byte
 * first.
 */
#include "network/netio_framing.h"

#include "network/netio_socket.h"

namespace netio {
namespace {
constexpr uint8_t kMarker0 = 'N';
constexpr uint8_t kMarker1 = 'L';
}  // namespace

void EncodeFrameHeader(uint8_t header[kFrameHeaderSize], size_t length) {
    header[0] = kMarker0;
    header[1] = kMarker1;
    // Only the low 16 bits of the length reach the header; 300 becomes the bytes 0x01 and 0x2C.
    header[2] = static_cast<uint8_t>(length >> 8);
    header[3] = static_cast<uint8_t>(length);
}

int DecodeFrameHeader(const uint8_t header[kFrameHeaderSize]) {
    if (header[0] != kMarker0 || header[1] != kMarker1) {
        return -1;
    }
    // The two bytes are rebuilt as high << 8 | low, so 0x01, 0x2C gives 300; a length above
    // kMaxMessageSize is refused like a wrong marker.
    const int length = header[2] << 8 | header[3];
    return length <= kMaxMessageSize ? length : -1;
}

}  // namespace netio
