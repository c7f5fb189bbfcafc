/*
 * Tests BundleCodec, which encodes and decodes entry data by one of two methods chosen through its
 * method field, leaving the result in output and outputLength. Hand-built method 0 streams check
 * decoding, the encoder's exact output for small inputs, and that input cut short stops decoding
 * without a read past its end. Round trips over assorted inputs check both methods. Method 1 must
 * also refuse input that is cut, shorter than its header, claims too large a size, or is garbled.
 * The same codec object is reused across calls, and each call replaces the previous output.
 */
#include "files/bundle_codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Output(const BundleCodec& codec) {
    return Bytes(codec.output, codec.output + codec.outputLength);
}

// Method 0 is the LZSS method in the tests below; method 1 is the second method, with a length
// header.
std::unique_ptr<BundleCodec> Codec(int32_t method) {
    auto codec = std::make_unique<BundleCodec>();
    codec->method = method;
    return codec;
}

Bytes Random(size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng() % alphabet);
    return out;
}

TEST(BundleCodecTest, LzssDecodesKnownStreams) {
    auto codec = Codec(0);
    const Bytes overlapping = {0x60, 'a', 0x01, 0x01, 0x00};
    // The pair copies from a distance shorter than its length, so the decoder must copy byte by
    // byte out of output it is still writing.
    EXPECT_EQ(codec->decode(overlapping.data(), overlapping.size()), 4);
    EXPECT_EQ(Output(*codec), Bytes(4, 'a'));

    const Bytes single = {0x40, 'x', 0x00};
    EXPECT_EQ(codec->decode(single.data(), single.size()), 1);
    EXPECT_EQ(Output(*codec), Bytes{'x'});
    // The encoder writes exactly that stream for one byte.
    const Bytes x = {'x'};
    codec->encode(x.data(), 1);
    EXPECT_EQ(Output(*codec), single);
}

TEST(BundleCodecTest, LzssStopsAtTheEndOfInputWithoutEndPair) {
    auto codec = Codec(0);
    // Literals, then a cut pair, then nothing: no read past the input.
    const Bytes cut = {0x20, 'a', 'b', 0x11};
    // The two literals are returned, and the cut pair after them is dropped.
    EXPECT_EQ(codec->decode(cut.data(), cut.size()), 2);
    const Bytes flagsOnly = {0x00};
    EXPECT_EQ(codec->decode(flagsOnly.data(), flagsOnly.size()), 0);
    EXPECT_EQ(codec->decode(nullptr, 0), 0);
}

TEST(BundleCodecTest, OutputGrowsInKilobyteSteps) {
    auto codec = Codec(0);
    codec->appendByte(1);
    // The first appended byte allocates a capacity of 1032, which lasts through the 1024th byte;
    // the 1025th raises it by 1024 to 2056 and keeps the bytes already written.
    EXPECT_EQ(codec->outputCapacity, 1032u);
    for (int k = 1; k < 1024; ++k) codec->appendByte(uint8_t(k));
    EXPECT_EQ(codec->outputCapacity, 1032u);
    codec->appendByte(7);
    EXPECT_EQ(codec->outputCapacity, 2056u);
    EXPECT_EQ(codec->output[1024], 7);
    EXPECT_EQ(codec->output[1000], uint8_t(1000));
}

TEST(BundleCodecTest, EncodeThenDecodeGivesTheInputBack) {
    std::string longRun(5000, 'z');
    Bytes text;
    for (int k = 0; text.size() < 100000; ++k) {
        std::string line = "line " + std::to_string(k % 97) + " of the level data\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    const std::vector<std::pair<const char*, Bytes>> inputs = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"two bytes", {0, 0}},
        {"run", Bytes(longRun.begin(), longRun.end())},
        {"eight literals", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"small alphabet", Random(30000, 1, 3)},
        {"text", text},
        {"random 1 MB", Random(1 << 20, 2)},
    };
    for (int32_t method : {0, 1}) {
        // Separate encoder and decoder objects keep decoding from relying on anything the encoder
        // left behind.
        auto codec = Codec(method);
        auto decoder = Codec(method);
        for (const auto& [label, input] : inputs) {
            SCOPED_TRACE(std::string(label) + ", method " + std::to_string(method));
            const int32_t packed = codec->encode(input.data(), input.size());
            // Even empty input encodes to a positive stored size.
            ASSERT_GT(packed, 0);
            const Bytes stored = Output(*codec);
            const int32_t unpacked = decoder->decode(stored.data(), stored.size());
            // Method 1 reports 0 both for an empty entry and a damaged one.
            EXPECT_EQ(unpacked, int32_t(input.size()));
            EXPECT_EQ(Output(*decoder), input);
        }
    }
}

TEST(BundleCodecTest, LzssEncoderUsesLongestNearMatches) {
    auto codec = Codec(0);
    // "abcabcabc...": after the first three literals one pair covers 17 bytes.
    std::string s;
    for (int k = 0; k < 20; ++k) s += "abc"[k % 3];
    const Bytes input(s.begin(), s.end());
    codec->encode(input.data(), input.size());
    const Bytes expected = {0x18, 'a', 'b', 'c', 0x0F, 0x03, 0x00};
    EXPECT_EQ(Output(*codec), expected);
}

TEST(BundleCodecTest, Method1RejectsCutAndOversizedStreams) {
    auto codec = Codec(1);
    const Bytes input = Random(1000, 3, 4);
    codec->encode(input.data(), input.size());
    Bytes stored = Output(*codec);
    // The first two bytes of method 1 output hold the unpacked length, low byte first: 1000 here.
    EXPECT_EQ(stored[0] | stored[1] << 8, 1000);

    auto decoder = Codec(1);
    const Bytes cut(stored.begin(), stored.begin() + stored.size() / 2);
    EXPECT_EQ(decoder->decode(cut.data(), cut.size()), 0);
    // Whatever was decoded before the cut falls short of the full 1000 bytes.
    EXPECT_LT(decoder->outputLength, 1000);

    // Three bytes are too few for the header, which runs at least through byte 3.
    EXPECT_EQ(decoder->decode(stored.data(), 3), 0);  // shorter than the header

    Bytes huge = stored;
    huge[3] = 0x7F;  // claims about 2 GB from a few hundred bytes
    EXPECT_EQ(decoder->decode(huge.data(), huge.size()), 0);
    // After refusing the claimed size, the decoder holds no output buffer.
    EXPECT_EQ(decoder->output, nullptr);

    Bytes garbage = Random(300, 4);
    // This header claims 0x1000, that is 4096 bytes, from 300 random bytes.
    garbage[0] = 0x00;
    garbage[1] = 0x10;
    garbage[2] = garbage[3] = 0;
    EXPECT_EQ(decoder->decode(garbage.data(), garbage.size()), 0);
}

}  // namespace
