// Both packing methods of the archive's entries. The first byte chooses the
// method (even: LZO1X, odd: the small LZSS) and the work (below 128: decode
// the rest; else encode the rest and decode it again, which must give it
// back).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "files/bundle_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int method = data[0] % 2 == 0 ? 1 : 2;
    const bool roundTrip = data[0] >= 128;
    const uint8_t* body = data + 1;
    const uint32_t length = static_cast<uint32_t>(size - 1);
    // The codec holds a 256 KB match table: keep it off the stack.
    auto codec = std::make_unique<BundleCodec>();
    codec->method = method;
    if (!roundTrip) {
        codec->decode(body, length);
        return 0;
    }
    const int32_t encoded = codec->encode(body, length);
    const std::vector<uint8_t> stored(codec->output, codec->output + (encoded > 0 ? encoded : 0));
    auto decoder = std::make_unique<BundleCodec>();
    decoder->method = method;
    const int32_t decoded = decoder->decode(stored.data(), static_cast<uint32_t>(stored.size()));
    if (static_cast<uint32_t>(decoded) != length || (length > 0 && std::memcmp(decoder->output, body, length) != 0)) {
        std::abort();  // the round trip lost or changed bytes
    }
    return 0;
}
