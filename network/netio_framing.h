// The frame that carries one message of a reliable-packets socket on the TCP
// stream: the bytes 'N' and 'L', the message length as a 16-bit big-endian
// number, then the message.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netio {

constexpr size_t kFrameHeaderSize = 4;

// Writes the header of a message of `length` bytes (at most kMaxMessageSize).
void EncodeFrameHeader(uint8_t header[kFrameHeaderSize], size_t length);

// The message length a header announces, or -1 when the header is not one:
// wrong marker bytes or a length above kMaxMessageSize.
int DecodeFrameHeader(const uint8_t header[kFrameHeaderSize]);

}  // namespace netio
