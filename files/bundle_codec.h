// The packing methods of the resource archive's entries: method 1 is LZO1X
// behind a 4-byte little-endian uncompressed size (the one the archive uses);
// any other method value is a small LZSS with a 2 KB window.
#pragma once

#include <cstdint>

class BundleCodec {
public:
    BundleCodec() = default;
    ~BundleCodec();
    BundleCodec(const BundleCodec&) = delete;
    BundleCodec& operator=(const BundleCodec&) = delete;

    // Releases the output and rewinds the window.
    void reset();
    // Appends one byte to the output (growing it in 1 KB steps) and the window.
    void appendByte(uint8_t b);
    // Puts `position` first in the match-table bucket of the bytes b0, b1.
    void rememberPosition(uint8_t b0, uint8_t b1, int32_t position);

    // Decodes `length` stored bytes into `output`. Returns the decoded length,
    // 0 when a method 1 stream is damaged (`outputLength` then counts what was
    // decoded before the damage).
    int32_t decode(const uint8_t* source, uint32_t length);
    // Encodes `length` bytes into `output`; returns the encoded length.
    int32_t encode(const uint8_t* source, uint32_t length);

    // The largest decoded size a method 1 entry of `storedLength` bytes can
    // claim: LZO1X cannot expand a byte of its stream into more than 255 bytes.
    static uint64_t maxMethod1Size(uint32_t storedLength);

    static constexpr int kBuckets = 4096;
    static constexpr int kBucketDepth = 16;
    static constexpr int kWindowSize = 2048;

    int32_t matchTable[kBuckets][kBucketDepth];
    uint8_t* output = nullptr;
    int32_t outputLength = 0;
    uint8_t window[kWindowSize];
    uint16_t windowPos = 0;
    int32_t method = 1;
    // Bytes allocated for `output`.
    uint32_t outputCapacity = 0;

private:
    int32_t decodeLzss(const uint8_t* source, uint32_t length);
    int32_t encodeLzss(const uint8_t* source, uint32_t length);
    int32_t decodeLzo(const uint8_t* source, uint32_t length);
    int32_t encodeLzo(const uint8_t* source, uint32_t length);
};
