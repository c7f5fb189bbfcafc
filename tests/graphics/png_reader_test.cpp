/*
 * Tests of RgbaImage::readPng, which reads a PNG file into an RGBA buffer of four bytes a pixel,
 * taking a colour key as well. Each test builds a PngLayout, writes it with fixtures::WritePngFile
 * and reads it back, checking pixels through Rgba. The cases cover grey, RGB, RGBA and palette
 * pictures at their depths, transparency chunks, interlacing, refusal of damaged files without a
 * descriptor left open, and libpng's messages on stderr. The fixture's read helper reuses one path
 * and one image, so each successful read in a test replaces the picture of the read before.
 */
#include <cstring>

#include <gtest/gtest.h>
#include <zlib.h>

#include "graphics/png_reader.h"
#include "graphics/png_writer.h"
#include "graphics/rgba_image.h"
#include "tests/graphics/picture_fixtures.h"

namespace {

using fixtures::PngLayout;
using Px = std::vector<uint8_t>;

// Assumes rows packed without padding: pixel (1, 0) of a 2-wide picture starts at byte 4 and (0,
// 1) at byte 8.
Px Rgba(const RgbaImage& image, int x, int y) {
    const uint8_t* p = image.data + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class PngReaderTest : public ::testing::Test {
protected:
    // Overwrites picture.png each call, so a test can change its layout and read again; the key is
    // passed on to readPng unchanged.
    int read(const PngLayout& layout, int32_t key) {
        std::string path = folder.file("picture.png");
        EXPECT_TRUE(fixtures::WritePngFile(path, layout));
        return image.readPng(path.c_str(), key);
    }
    fixtures::ScratchFolder folder;
    RgbaImage image;
};

// Packs samples of `bits` bits from the high bit of each byte, as PNG rows
// store them.
std::vector<uint8_t> Pack(const std::vector<int>& samples, int bits) {
    std::vector<uint8_t> row;
    // Counts the bits already filled in the last byte; starting at 8 makes the first sample open a
    // new byte.
    int used = 8;
    for (int s : samples) {
        // 16-bit samples go in big-endian, high byte first, two bytes each.
        if (bits == 16) {
            row.push_back(static_cast<uint8_t>(s >> 8));
            row.push_back(static_cast<uint8_t>(s));
            continue;
        }
        if (used == 8) {
            row.push_back(0);
            used = 0;
        }
        used += bits;
        // Shifts each sample up under the bits used so far: Pack({3, 1, 2}, 2) gives 0xC0, then
        // 0xD0, then 0xD8, one byte.
        row.back() |= static_cast<uint8_t>(s << (8 - used));
    }
    return row;
}

TEST_F(PngReaderTest, GreyOfEveryDepthBecomesOpaqueGreyAndIgnoresTheKey) {
    for (int bits : {1, 2, 4, 8, 16}) {
        SCOPED_TRACE(bits);
        int top = (1 << bits) - 1;
        PngLayout layout;
        layout.width = 3;
        layout.height = 1;
        layout.bitDepth = bits;
        layout.colourType = PNG_COLOR_TYPE_GRAY;
        // For 1 bit top / 2 is 0, so the added 1 makes the third sample white; for 2 bits it is 1
        // of 3, expected as 85.
        layout.rows = {Pack({0, top, top / 2 + (bits == 1)}, bits)};
        ASSERT_EQ(read(layout, 0), 1);  // key 0 would match black
        EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 255}));
        EXPECT_EQ(Rgba(image, 1, 0), (Px{255, 255, 255, 255}));
        // Low depths are scaled up, 16-bit samples keep their high byte.
        uint8_t mid = bits == 16 ? 0x7F : bits == 1 ? 255 : static_cast<uint8_t>((top / 2) * 255 / top);
        EXPECT_EQ(Rgba(image, 2, 0), (Px{mid, mid, mid, 255}));
    }
}

TEST_F(PngReaderTest, RgbTakesTheKeyAndSixteenBitsKeepTheHighByte) {
    PngLayout layout;
    layout.width = 2;
    layout.height = 2;
    // With key 0x8000ff the (255, 0, 128) pixels read as all zero bytes, while (255, 0, 129), one
    // off in the last channel, stays opaque, so only an exact match is keyed.
    layout.rows = {{255, 0, 128, 1, 2, 3}, {4, 5, 6, 255, 0, 129}};
    ASSERT_EQ(read(layout, 0x8000ff), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{1, 2, 3, 255}));
    EXPECT_EQ(Rgba(image, 1, 1), (Px{255, 0, 129, 255}));

    layout.bitDepth = 16;
    // Only the high byte of each 16-bit sample survives: 0xFF12, 0x0034 and 0x8056 give 0xFF,
    // 0x00, 0x80, which stays opaque because the read uses key -1.
    layout.rows = {Pack({0xFF12, 0x0034, 0x8056, 0x0102, 0x0304, 0x0506}, 16),
                 Pack({0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF}, 16)};
    ASSERT_EQ(read(layout, -1), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0xFF, 0x00, 0x80, 255}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{1, 3, 5, 255}));
}

TEST_F(PngReaderTest, RgbaKeepsItsOwnAlphaWhateverTheKey) {
    PngLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    layout.rows = {{255, 0, 128, 200, 9, 8, 7, 0}};
    ASSERT_EQ(read(layout, 0x8000ff), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{255, 0, 128, 200}));
    // An RGBA pixel of alpha 0 keeps its colour bytes 9, 8, 7, unlike a key match, which reads as
    // all zeros.
    EXPECT_EQ(Rgba(image, 1, 0), (Px{9, 8, 7, 0}));

    layout.bitDepth = 16;
    layout.rows = {Pack({0xAB00, 0xCD00, 0xEF00, 0x1200, 0, 0, 0, 0xFFFF}, 16)};
    ASSERT_EQ(read(layout, -1), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0xAB, 0xCD, 0xEF, 0x12}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{0, 0, 0, 255}));
}

TEST_F(PngReaderTest, PaletteOfEveryDepthWithAndWithoutTransparency) {
    for (int bits : {1, 2, 4, 8}) {
        SCOPED_TRACE(bits);
        PngLayout layout;
        layout.width = 2;
        layout.height = 1;
        layout.bitDepth = bits;
        layout.colourType = PNG_COLOR_TYPE_PALETTE;
        layout.palette = {{10, 20, 30}, {255, 0, 128}};
        // Index 1 comes first, so pixel (0, 0) has palette colour (255, 0, 128), the key colour.
        layout.rows = {Pack({1, 0}, bits)};
        // Read as RGB: the key applies.
        ASSERT_EQ(read(layout, 0x8000ff), 1);
        EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 0}));
        EXPECT_EQ(Rgba(image, 1, 0), (Px{10, 20, 30, 255}));
        // With a tRNS chunk read as RGBA: the chunk's alpha, no key.
        layout.paletteAlpha = {77, 255};
        ASSERT_EQ(read(layout, 0x8000ff), 1);
        EXPECT_EQ(Rgba(image, 0, 0), (Px{255, 0, 128, 255}));
        EXPECT_EQ(Rgba(image, 1, 0), (Px{10, 20, 30, 77}));
    }
}

TEST_F(PngReaderTest, RgbWithTransparentColourBecomesRgba) {
    PngLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.rows = {{1, 2, 3, 4, 5, 6}};
    layout.transparentColour = true;
    layout.transparent.red = 4;
    layout.transparent.green = 5;
    layout.transparent.blue = 6;
    // The tRNS colour (4, 5, 6) matches only the second pixel; just its alpha is checked.
    ASSERT_EQ(read(layout, -1), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{1, 2, 3, 255}));
    EXPECT_EQ(Rgba(image, 1, 0)[3], 0);
}

TEST_F(PngReaderTest, GreyWithAlphaIsRefusedAndLeavesThePictureAlone) {
    // Gives the image a picture first, so the checks below can show a refused read keeps it.
    ASSERT_TRUE(image.resize(1, 1));
    PngLayout greyAlpha;
    greyAlpha.width = greyAlpha.height = 1;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.rows = {{9, 9}};
    EXPECT_EQ(read(greyAlpha, -1), 0);

    PngLayout greyKeyed;
    greyKeyed.width = greyKeyed.height = 1;
    greyKeyed.colourType = PNG_COLOR_TYPE_GRAY;
    greyKeyed.transparentColour = true;
    greyKeyed.rows = {{9}};
    EXPECT_EQ(read(greyKeyed, -1), 0);
    EXPECT_EQ(image.width, 1);
    EXPECT_NE(image.data, nullptr);
}

TEST_F(PngReaderTest, InterlacedPicturesReadWhole) {
    PngLayout layout;
    layout.width = 11;
    layout.height = 9;
    // 11 by 9 is no multiple of the 8-pixel Adam7 grid, and each pixel encodes its own x and y, so
    // a pixel put in the wrong place shows up with its position.
    layout.interlaced = true;
    layout.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (uint32_t y = 0; y < layout.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < layout.width; ++x) {
            row.insert(row.end(), {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 25),
                                   static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x + y + 1)});
        }
        layout.rows.push_back(row);
    }
    ASSERT_EQ(read(layout, -1), 1);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 11; ++x) {
            ASSERT_EQ(Rgba(image, x, y), (Px{static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 25),
                                            static_cast<uint8_t>(x ^ y), static_cast<uint8_t>(x + y + 1)}))
                << x << "," << y;
        }
    }
}

// A header is refused when the rest of the file could not hold its picture
// even at deflate's best; a flat picture, which deflate packs about as
// tightly as it can pack anything, still reads.
TEST_F(PngReaderTest, FlatPicturesPackedAsTightlyAsDeflateCanStillRead) {
    PngLayout layout;
    layout.width = 2048;
    layout.height = 1024;
    layout.colourType = PNG_COLOR_TYPE_GRAY;
    // 2048 × 1024 one-byte grey samples, all zero: 2 097 152 pixels.
    layout.rows.assign(layout.height, std::vector<uint8_t>(layout.width, 0));
    const std::string path = folder.file("flat.png");
    ASSERT_TRUE(fixtures::WritePngFile(path, layout));
    const size_t fileSize = fixtures::ReadBytes(path).size();
    // More than 900 pixels a byte means the file holds under about 2330 bytes, so the reader's
    // size check must allow compression this tight.
    EXPECT_GT(layout.width * layout.height / fileSize, 900u);
    ASSERT_EQ(image.readPng(path.c_str(), -1), 1);
    EXPECT_EQ(image.width, 2048);
    EXPECT_EQ(image.pixel(2047, 1023)[3], 255);
}

TEST_F(PngReaderTest, DamagedFilesAreRefusedAndEveryFileIsClosed) {
    PngLayout layout;
    layout.width = 40;
    layout.height = 30;
    for (uint32_t y = 0; y < layout.height; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < layout.width * 3; ++x) row.push_back(static_cast<uint8_t>(x * 7 + y * 13));
        layout.rows.push_back(row);
    }
    std::string goodPath = folder.file("good.png");
    ASSERT_TRUE(fixtures::WritePngFile(goodPath, layout));
    std::vector<uint8_t> good = fixtures::ReadBytes(goodPath);

    // Patches bytes inside the chunk that starts at `chunk` and, unless told
    // otherwise, gives the chunk its right checksum again.
    auto patched = [&](size_t chunk, size_t at, std::vector<uint8_t> bytes, bool fixChecksum = true) {
        auto copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + at);
        // Chunk lengths are big-endian in the four bytes at the chunk's start.
        uint32_t length = copy[chunk] << 24 | copy[chunk + 1] << 16 | copy[chunk + 2] << 8 | copy[chunk + 3];
        // The checksum covers the 4-byte chunk type and the data, hence length + 4 bytes from
        // chunk + 4.
        uint32_t crc = crc32(0, &copy[chunk + 4], length + 4);
        if (fixChecksum) {
            // The CRC sits right after the data, at chunk + 8 + length; for IHDR that is 8 + 8 +
            // 13 = 29.
            for (int i = 0; i < 4; ++i) copy[chunk + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        return copy;
    };
    // Keeps only the first `length` bytes of the good file, so parsing runs out of input at a
    // chosen point.
    auto cut = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + length); };
    // IHDR: length at 8, "IHDR" at 12, width at 16, height at 20, CRC at 29.
    // The image data chunk follows at 33.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad = {
        {"empty", {}},
        {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
        {"signature only", cut(8)},
        {"header cut short", cut(20)},
        {"image data cut short", cut(good.size() / 2)},
        {"header checksum wrong", patched(8, 16, {0, 0, 0, 1}, false)},
        {"width 0", patched(8, 16, {0, 0, 0, 0})},
        {"bit depth 3", patched(8, 24, {3})},
        {"huge size", patched(8, 16, {0x00, 0x0F, 0x42, 0x3F, 0x00, 0x0F, 0x42, 0x3F})},
        {"over a million pixels wide", patched(8, 16, {0x7F, 0xFF, 0xFF, 0xFF})},
        {"image data checksum wrong", patched(33, 45, {0xFF, 0xFF}, false)},
        {"damaged compressed data", patched(33, 41, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"too little image data", patched(33, 43, {0x01, 0x00, 0x00, 0xFF, 0xFF})},
    };
    // Counted before the loop, so every refused read must close the file it opened.
    int descriptors = fixtures::OpenDescriptorCount();
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        std::string path = folder.file("bad.png");
        fixtures::WriteBytes(path, bytes);
        RgbaImage bad;
        // A refused read returns 0 and leaves a fresh image without data.
        EXPECT_EQ(bad.readPng(path.c_str(), -1), 0);
        EXPECT_EQ(bad.data, nullptr);
        EXPECT_EQ(fixtures::OpenDescriptorCount(), descriptors);
    }
    // A missing file is refused; the same image then reads the good file, so an earlier failure
    // does not block later reads.
    EXPECT_EQ(image.readPng(folder.file("missing.png").c_str(), -1), 0);
    EXPECT_EQ(image.readPng(goodPath.c_str(), -1), 1);
    EXPECT_EQ(fixtures::OpenDescriptorCount(), descriptors);
}

// libpng's messages come on one line each, naming the file being read.
TEST_F(PngReaderTest, LibpngMessagesNameTheFile) {
    const struct {
        const char* file;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty.png", {}, "libpng error: Read Error"},
        {"bitmap.png", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "libpng error: Not a PNG file"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(c.file);
        fixtures::WriteBytes(path, c.bytes);
        RgbaImage bad;
        testing::internal::CaptureStderr();
        EXPECT_EQ(bad.readPng(path.c_str(), -1), 0);
        // Each message comes as one line: the program name, the file's path and libpng's text,
        // separated by colons.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "test_graphics: " + path + ": " + c.message + "\n");
    }
}

}  // namespace
