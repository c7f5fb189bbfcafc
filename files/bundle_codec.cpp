/*
 * Packs and unpacks archive entries by one of two methods chosen by `method`: LZO1X through the
 * lzo library, behind a 4-byte little-endian size, or an LZSS coder. The LZSS decoder and encoder
 * both build `output` through appendByte, which also feeds the 2,048-byte ring `window` that
 * back-references copy from. The encoder hands items to LzssBlockWriter, which groups them under
 * flag bytes, and uses `matchTable` to find, for each hash of two bytes, the latest positions
 * starting with them. decode and encode call reset first, so each call replaces the last output.
 */
#include "files/bundle_codec.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kHeaderSize = 4;
// A pair keeps its length minus 2 in the low nibble of its first byte, so 15 + 2 = 17 is the
// longest match.
constexpr int kMaxMatch = 17;
// With length 3 or more, the stored nibble (length - 2) is at least 1, so a pair's first byte is
// never 0, the end marker.
constexpr int kMinMatch = 3;
// The first byte's high nibble holds distance / 128 and the second byte distance % 128, so 15 *
// 128 + 127 = 2047 is the farthest reach.
constexpr int kMaxDistance = 2047;

bool LzoReady() {
    // lzo_init runs once, on first use, and its result serves every later call.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// The six low bits of each byte give 12 bits, one of kBuckets = 4096 buckets; bytes that differ
// only above bit 5 share a bucket.
int Bucket(uint8_t b0, uint8_t b1) { return ((b0 & 0x3F) << 6) | (b1 & 0x3F); }

// Collects LZSS items in blocks of eight behind their flag byte.
class LzssBlockWriter {
public:
    explicit LzssBlockWriter(BundleCodec& codec) : codec_(codec) {}

    void literal(uint8_t b) {
        items_[itemBytes_++] = b;
        next();
    }
    // Flag bits fill from the top bit down in item order, a set bit for a two-byte pair and a
    // clear bit for a literal; eight pairs fill items_.
    void pair(uint8_t b0, uint8_t b1) {
        flags_ |= 0x80 >> count_;
        items_[itemBytes_++] = b0;
        items_[itemBytes_++] = b1;
        next();
    }
    // The end pair: a set flag bit and a single 0 byte.
    void finish() {
        // After a full block has gone out nothing is pending, so the end pair opens a new flag
        // byte, written 0xFF; the decoder reads only its top bit before the 0 stops it. Otherwise
        // the end bit joins the pending flags behind the pending items; empty input gives 0x80
        // then 0.
        if (count_ == 0 && wroteBlock_) {
            codec_.appendByte(0xFF);
        } else {
            codec_.appendByte(flags_ | (0x80 >> count_));
            for (int k = 0; k < itemBytes_; ++k) codec_.appendByte(items_[k]);
        }
        codec_.appendByte(0);
    }

private:
    void next() {
        // A block goes out only when its eighth item is in, so its flag byte always comes before
        // the items it describes.
        if (++count_ < 8) return;
        codec_.appendByte(flags_);
        for (int k = 0; k < itemBytes_; ++k) codec_.appendByte(items_[k]);
        flags_ = 0;
        count_ = 0;
        itemBytes_ = 0;
        wroteBlock_ = true;
    }

    BundleCodec& codec_;
    uint8_t flags_ = 0;
    uint8_t items_[16];
    int count_ = 0;
    int itemBytes_ = 0;
    bool wroteBlock_ = false;
};

}  // namespace

BundleCodec::~BundleCodec() { reset(); }

void BundleCodec::reset() {
    delete[] output;
    output = nullptr;
    outputCapacity = 0;
    outputLength = 0;
    windowPos = 0;
}

void BundleCodec::appendByte(uint8_t b) {
    // At each multiple of 1,024, 0 included, the buffer is replaced by one 1,032 bytes longer than
    // the length, copying what was written: 1,032 bytes for the first byte, 2,056 at the 1,025th.
    if (outputLength % 1024 == 0) {
        const uint32_t capacity = (outputLength / 1024) * 1024 + 1032;
        uint8_t* grown = new uint8_t[capacity];
        if (outputLength > 0) memcpy(grown, output, outputLength);
        delete[] output;
        output = grown;
        outputCapacity = capacity;
    }
    output[outputLength++] = b;
    window[windowPos] = b;
    windowPos = (windowPos + 1) & (kWindowSize - 1);
}

void BundleCodec::rememberPosition(uint8_t b0, uint8_t b1, int32_t position) {
    int32_t* bucket = matchTable[Bucket(b0, b1)];
    // Buckets run newest first; the shift drops the oldest of the kBucketDepth entries.
    memmove(bucket + 1, bucket, (kBucketDepth - 1) * sizeof(int32_t));
    bucket[0] = position;
}

uint64_t BundleCodec::maxMethod1Size(uint32_t storedLength) {
    return uint64_t(storedLength) * 255 + 64;
}

int32_t BundleCodec::decode(const uint8_t* source, uint32_t length) {
    reset();
    return method == 1 ? decodeLzo(source, length) : decodeLzss(source, length);
}

int32_t BundleCodec::encode(const uint8_t* source, uint32_t length) {
    reset();
    return method == 1 ? encodeLzo(source, length) : encodeLzss(source, length);
}

int32_t BundleCodec::decodeLzo(const uint8_t* source, uint32_t length) {
    if (length < kHeaderSize || !LzoReady()) return 0;
    const uint32_t size = source[0] | source[1] << 8 | source[2] << 16 | uint32_t(source[3]) << 24;
    // A size no stream of this length can produce, or one past the int32 that
    // counts the output, marks a damaged entry.
    if (size > maxMethod1Size(length) || size > 0x7FFFFFFFu) return 0;
    output = new (std::nothrow) uint8_t[size ? size : 1];
    if (!output) return 0;
    outputCapacity = size;
    // produced starts as the buffer's room; lzo1x_decompress_safe writes no further and sets it to
    // the bytes produced.
    lzo_uint produced = size;
    const int status = lzo1x_decompress_safe(source + kHeaderSize, length - kHeaderSize, output,
                                             &produced, nullptr);
    outputLength = int32_t(std::min<lzo_uint>(produced, size));
    // A stream that ends short of the size its header gives is damaged too.
    return status == LZO_E_OK && produced == size ? outputLength : 0;
}

int32_t BundleCodec::encodeLzo(const uint8_t* source, uint32_t length) {
    if (!LzoReady()) return 0;
    static lzo_align_t
        workMemory[(LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t)];
    // The library's worst case for incompressible input plus the header: 1,600 bytes need 4 +
    // 1,600 + 100 + 67 = 1,771.
    const uint64_t capacity = uint64_t(kHeaderSize) + length + length / 16 + 67;
    output = new uint8_t[capacity];
    outputCapacity = uint32_t(capacity);
    lzo_uint packed = 0;
    lzo1x_1_compress(source, length, output + kHeaderSize, &packed, workMemory);
    output[0] = length & 0xFF;
    output[1] = (length >> 8) & 0xFF;
    output[2] = (length >> 16) & 0xFF;
    output[3] = (length >> 24) & 0xFF;
    outputLength = int32_t(kHeaderSize + packed);
    return outputLength;
}

int32_t BundleCodec::decodeLzss(const uint8_t* source, uint32_t length) {
    uint32_t in = 0;
    // Damaged or cut data without an end pair ends with its input.
    while (in < length) {
        const uint8_t flags = source[in++];
        for (int bit = 7; bit >= 0; --bit) {
            if (!(flags & (1 << bit))) {
                if (in >= length) return outputLength;
                appendByte(source[in++]);
                continue;
            }
            if (in >= length) return outputLength;
            const uint8_t b0 = source[in++];
            // A first byte of 0 is the end pair.
            if (b0 == 0) return outputLength;
            if (in >= length) return outputLength;
            const uint8_t b1 = source[in++];
            const int count = (b0 & 0x0F) + 2;
            // For example b0 = 0x23, b1 = 44 gives count 3 + 2 = 5 and distance (0x20 << 3) + 44 =
            // 300.
            const int distance = ((b0 & 0xF0) << 3) + b1;
            // Each copied byte enters the window at once, so a distance shorter than the count
            // repeats bytes: distance 1, count 5 writes the last byte five more times.
            for (int k = 0; k < count; ++k)
                appendByte(window[(windowPos + kWindowSize - distance) & (kWindowSize - 1)]);
        }
    }
    return outputLength;
}

int32_t BundleCodec::encodeLzss(const uint8_t* source, uint32_t length) {
    LzssBlockWriter writer(*this);
    std::fill(&matchTable[0][0], &matchTable[0][0] + kBuckets * kBucketDepth, -1);
    // Remembers a position only where it has a following byte to hash with.
    auto remember = [&](uint32_t p) {
        if (p + 1 < length) rememberPosition(source[p], source[p + 1], int32_t(p));
    };
    auto matchLength = [&](uint32_t candidate, uint32_t i) {
        // Candidates lie before i, so up to length - i bytes can be compared inside source even
        // when the match overlaps i.
        const uint32_t limit = std::min<uint32_t>(kMaxMatch, length - i);
        uint32_t n = 0;
        while (n < limit && source[candidate + n] == source[i + n]) ++n;
        return int(n);
    };

    if (length > 0) {
        remember(0);
        writer.literal(source[0]);
    }
    uint32_t i = 1;
    while (i < length) {
        int best = 0;
        uint32_t bestCandidate = 0;
        // The last byte has no second byte to hash with and is written as a literal.
        if (i + 1 < length) {
            const int32_t oldest = int32_t(i) - kMaxDistance;
            const int32_t* bucket = matchTable[Bucket(source[i], source[i + 1])];
            auto consider = [&](uint32_t candidate) {
                // A bucket mixes byte pairs that agree only in their low six bits, so the first
                // byte is checked before the longer comparison.
                if (source[candidate] != source[i]) return false;
                const int n = matchLength(candidate, i);
                if (n > best) {
                    best = n;
                    bestCandidate = candidate;
                }
                return best == kMaxMatch;
            };
            int qualified = 0;
            bool done = false;
            for (; qualified < kBucketDepth && !done; ++qualified) {
                const int32_t candidate = bucket[qualified];
                // Entries run newest first, so the first empty or too-distant one ends the bucket.
                if (candidate < 0 || candidate < oldest) break;
                done = consider(uint32_t(candidate));
            }
            // When all 16 entries were in range and none reached 17 bytes, positions the bucket
            // has dropped may still match, so each one from just before its oldest entry back to
            // `oldest` is tried.
            if (!done && qualified == kBucketDepth) {
                for (int32_t candidate = bucket[kBucketDepth - 1] - 1;
                     candidate >= 0 && candidate >= oldest && !done; --candidate)
                    done = consider(uint32_t(candidate));
            }
        }
        if (best >= kMinMatch) {
            const uint32_t distance = i - bestCandidate;
            // For example best 5 at distance 300 gives 3 | (2 << 4) = 0x23 and 300 & 0x7F = 44.
            writer.pair(uint8_t((best - 2) | ((distance >> 7) << 4)), uint8_t(distance & 0x7F));
            // Every covered position is entered, so later searches can start inside this match.
            for (int k = 0; k < best; ++k) remember(i + k);
            i += best;
        } else {
            writer.literal(source[i]);
            remember(i);
            ++i;
        }
    }
    writer.finish();
    return outputLength;
}
