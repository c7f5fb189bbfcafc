/*
 * These tests cover readBmp on files written to a scratch folder: 24-, 32- and 8-bit pixels under
 * the 40-byte and 12-byte headers, row padding and bottom-up order, the colour key, buffer reuse,
 * file names that differ in case, and a table of damaged files. MakeBmp's arguments are the header
 * size, bits per pixel, width, height, palette bytes and stored rows. Rgba reads one pixel back as
 * R, G, B, A from the 4-byte pixels of the image.
 */
#include <climits>
#include <cstring>

#include <gtest/gtest.h>

#include "graphics/rgba_image.h"
#include "tests/graphics/picture_fixtures.h"

namespace {

using fixtures::MakeBmp;

std::vector<uint8_t> Rgba(const RgbaImage& image, int x, int y) {
    const uint8_t* p = image.data + (y * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

using Px = std::vector<uint8_t>;

class BmpReaderTest : public ::testing::Test {
protected:
    // Writes the file and reads it back with the key.
    int read(const std::vector<uint8_t>& bytes, int32_t key) {
        // Every read writes the same file name, so each call replaces the file of the call before.
        std::string path = folder.file("picture.bmp");
        fixtures::WriteBytes(path, bytes);
        return image.readBmp(path.c_str(), key);
    }
    fixtures::ScratchFolder folder;
    RgbaImage image;
};

TEST_F(BmpReaderTest, TwentyFourBitRowsArePaddedAndReadBottomUp) {
    // 3 pixels a row: 9 colour bytes and 3 fill bytes; the first stored row is
    // the picture's bottom row. B 128, G 0, R 255 is the key 0x8000ff.
    auto bytes = MakeBmp(40, 24, 3, 2, {},
                         {{1, 2, 3, 4, 5, 6, 128, 0, 255}, {10, 20, 30, 40, 50, 60, 70, 80, 90}});
    // 54 is the 14-byte file header plus the 40-byte info header; each row of 9 colour bytes is
    // padded to 12.
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    ASSERT_EQ(read(bytes, 0x8000ff), 1);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    // Stored bytes are B, G, R, so 10, 20, 30 read back as R 30, G 20, B 10. The second stored row
    // becomes picture row 0.
    EXPECT_EQ(Rgba(image, 0, 0), (Px{30, 20, 10, 255}));
    EXPECT_EQ(Rgba(image, 2, 0), (Px{90, 80, 70, 255}));
    EXPECT_EQ(Rgba(image, 1, 1), (Px{6, 5, 4, 255}));
    // A pixel equal to the key becomes all zeros, not only zero alpha.
    EXPECT_EQ(Rgba(image, 2, 1), (Px{0, 0, 0, 0}));

    // Key -1 matches nothing, so the same pixel comes back opaque.
    ASSERT_EQ(read(bytes, -1), 1);
    EXPECT_EQ(Rgba(image, 2, 1), (Px{255, 0, 128, 255}));
}

TEST_F(BmpReaderTest, ThirtyTwoBitIgnoresTheFourthByte) {
    // Three 4-byte pixels make 12 bytes, already a multiple of 4, so the row gets no padding.
    auto bytes = MakeBmp(40, 32, 3, 1, {}, {{1, 2, 3, 0, 4, 5, 6, 77, 7, 8, 9, 255}});
    ASSERT_EQ(bytes.size(), 54u + 12);
    ASSERT_EQ(read(bytes, -1), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{3, 2, 1, 255}));
    EXPECT_EQ(Rgba(image, 1, 0), (Px{6, 5, 4, 255}));
    EXPECT_EQ(Rgba(image, 2, 0), (Px{9, 8, 7, 255}));
}

TEST_F(BmpReaderTest, EightBitWithPaletteOfEitherHeader) {
    // Windows header: 4-byte palette entries B, G, R, reserved.
    std::vector<uint8_t> palette4 = {0, 0, 0, 0, 255, 0, 0, 0, 128, 0, 255, 0};
    // The stored rows are swapped into the picture: {2, 1} becomes row 0 and {0, 1} row 1. Entry 1
    // is B 255, so it reads back as pure blue.
    ASSERT_EQ(read(MakeBmp(40, 8, 2, 2, palette4, {{0, 1}, {2, 1}}), 0x8000ff), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 0}));  // palette entry 2 is the key
    EXPECT_EQ(Rgba(image, 1, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(Rgba(image, 0, 1), (Px{0, 0, 0, 255}));

    // OS/2 core header: 256 entries of 3 bytes.
    std::vector<uint8_t> palette3(256 * 3, 0);
    palette3[7 * 3 + 0] = 11;
    palette3[7 * 3 + 1] = 22;
    palette3[7 * 3 + 2] = 33;
    // With the 12-byte header the palette is read in 3-byte entries; entry 7 holds B 11, G 22, R
    // 33.
    ASSERT_EQ(read(MakeBmp(12, 8, 1, 1, palette3, {{7}}), -1), 1);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{33, 22, 11, 255}));
}

TEST_F(BmpReaderTest, CoreHeaderTwentyFourBit) {
    ASSERT_EQ(read(MakeBmp(12, 24, 2, 1, {}, {{1, 2, 3, 4, 5, 6}}), -1), 1);
    EXPECT_EQ(Rgba(image, 1, 0), (Px{6, 5, 4, 255}));
}

TEST_F(BmpReaderTest, FileNameMatchesIgnoringCase) {
    fixtures::WriteBytes(folder.file("Picture.BMP"), MakeBmp(40, 24, 1, 1, {}, {{1, 2, 3}}));
    // Standard output is captured and thrown away, so nothing printed while the name is matched
    // reaches the test log.
    testing::internal::CaptureStdout();
    EXPECT_EQ(image.readBmp(folder.file("picture.bmp").c_str(), -1), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Rgba(image, 0, 0), (Px{3, 2, 1, 255}));
}

TEST_F(BmpReaderTest, TopDownFileIsTakenAsStoredBottomUp) {
    // A negative height marks a top-down file; rows are still taken as if
    // stored bottom-up, so the picture comes out upside down.
    ASSERT_EQ(read(MakeBmp(40, 24, 1, -2, {}, {{0, 0, 255}, {255, 0, 0}}), -1), 1);
    // The height comes back positive even though the file stores -2.
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(Rgba(image, 0, 1), (Px{255, 0, 0, 255}));
}

TEST_F(BmpReaderTest, ReusesALargeEnoughBufferAndClearsIt) {
    ASSERT_EQ(read(MakeBmp(40, 24, 4, 4, {}, std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 9))), -1), 1);
    uint8_t* buffer = image.data;
    // The second picture needs 4 bytes, well inside the 64 the first one left, so the same buffer
    // is kept along with its capacity.
    ASSERT_EQ(read(MakeBmp(40, 24, 1, 1, {}, {{128, 0, 255}}), 0x8000ff), 1);
    EXPECT_EQ(image.data, buffer);
    EXPECT_EQ(image.capacity, 64);
    EXPECT_EQ(Rgba(image, 0, 0), (Px{0, 0, 0, 0}));
}

// Damaged and hostile files: every one is refused and leaves an empty
// picture, without reading outside any buffer.
struct BadBmp {
    const char* name;
    std::vector<uint8_t> bytes;
};

// Writes value little-endian into size bytes starting at offset at. The vector is taken by value,
// so patches can be stacked without changing good.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<BadBmp> BadBmps() {
    auto good = MakeBmp(40, 24, 2, 2, {}, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    std::vector<uint8_t> palette2 = {1, 2, 3, 0, 4, 5, 6, 0};
    auto truncated = good;
    truncated.resize(good.size() - 1);
    std::vector<uint8_t> bigPalette(300 * 4, 0);
    // Offsets follow the BMP layout: 0 is the magic, 10 the pixel offset, 14 the info header size,
    // 18 the width, 22 the height and 28 the bits per pixel.
    return {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"wrong magic", Patched(good, 0, 'X', 1)},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"info header of 108 bytes", Patched(good, 14, 108, 4)},
        {"1 bit", Patched(good, 28, 1, 2)},
        {"4 bits", Patched(good, 28, 4, 2)},
        {"16 bits", Patched(good, 28, 16, 2)},
        {"width 0", Patched(good, 18, 0, 4)},
        {"negative width", Patched(good, 18, static_cast<uint32_t>(-2), 4)},
        {"height 0", Patched(good, 22, 0, 4)},
        {"smallest height", Patched(good, 22, static_cast<uint32_t>(INT_MIN), 4)},
        {"huge size", Patched(Patched(good, 18, 0x7FFFFFFF, 4), 22, 0x7FFFFFFF, 4)},
        {"rows wrapping 32 bits", Patched(Patched(good, 18, 0x40000001, 4), 22, 4, 4)},
        {"pixel data cut short", truncated},
        {"8 bits without palette", MakeBmp(40, 8, 4, 1, {}, {{0, 0, 0, 0}})},
        {"index beyond palette", MakeBmp(40, 8, 2, 1, palette2, {{1, 2}})},
        {"palette over 256 entries", MakeBmp(40, 8, 1, 1, bigPalette, {{0}})},
        {"pixel offset beyond the file", Patched(good, 10, 100000, 4)},
        {"core header, 24 bits with palette", MakeBmp(12, 24, 1, 1, std::vector<uint8_t>(40, 0), {{1, 2, 3}})},
        {"core palette cut short", MakeBmp(12, 8, 1, 1, std::vector<uint8_t>(100, 0), {{0}})},
    };
}

TEST_F(BmpReaderTest, DamagedFilesAreRefusedAndLeaveAnEmptyPicture) {
    for (const auto& bad : BadBmps()) {
        SCOPED_TRACE(bad.name);
        // A 2 × 2 picture is made first, so each refusal must also free a buffer it did not
        // allocate.
        image.resize(2, 2);  // a picture from before must not survive
        EXPECT_EQ(read(bad.bytes, -1), 0);
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.width, 0);
        EXPECT_EQ(image.height, 0);
        EXPECT_EQ(image.capacity, 0);
    }
    // A file that does not exist is refused as well.
    EXPECT_EQ(image.readBmp(folder.file("missing.bmp").c_str(), -1), 0);
}

}  // namespace
