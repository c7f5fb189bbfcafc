// Picture readers on hostile small files: what they allocate stays within a
// stated multiple of what the file can describe.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "graphics/rgba_image.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/reader_memory/allocation_counter.h"
#include "tests/support/temp_dir.h"

namespace {

using allocation_counter::PeakOf;

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// A PNG of the given header whose image data is `samples` zero bytes packed.
std::vector<uint8_t> PngFile(uint32_t width, uint32_t height, uint8_t colourType, uLong samples) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        AppendBigEndian32(file, uint32_t(data.size()));
        const size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        AppendBigEndian32(file, uint32_t(crc32(0, &file[start], uInt(file.size() - start))));
    };
    std::vector<uint8_t> header;
    AppendBigEndian32(header, width);
    AppendBigEndian32(header, height);
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    chunk("IHDR", header);
    const std::vector<uint8_t> raw(samples, 0);
    std::vector<uint8_t> packed(compressBound(samples));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, raw.data(), samples, 9);
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return file;
}

// A stored byte of a PNG describes at most 1,032 bytes of 8-bit samples;
// reading holds them as rows and then as 4 bytes a pixel, 5 bytes for each
// from a grey picture.
constexpr int64_t kPngBytesPerFileByte = 1032 * 5;
// A BMP holds its pixel rows; reading holds them and 4 bytes a pixel, 5
// bytes for each byte of an 8-bit picture; the palette is up to 1 KB.
constexpr int64_t kBmpBytesPerFileByte = 5;
constexpr int64_t kBmpPaletteBytes = 1024;

struct PictureCase {
    const char* name;
    std::vector<uint8_t> file;
    int result;
};

// Reads each case's file with `read`, expecting its result and a peak of at
// most `perByte` for each byte of the file and `fixed` besides.
void ExpectPeaksWithin(int (RgbaImage::*read)(const char*, int32_t), const std::vector<PictureCase>& cases,
                       int64_t perByte, int64_t fixed) {
    TempDir dir("picture_memory");
    const std::string path = dir / "picture";
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::WriteBytes(path, c.file);
        RgbaImage image;
        const int64_t peak = PeakOf([&] { EXPECT_EQ((image.*read)(path.c_str(), -1), c.result); });
        EXPECT_LE(peak, perByte * int64_t(c.file.size()) + fixed);
    }
}

TEST(PictureMemory, PngHeadersClaimingMoreThanTheFileHoldsTakeNoPictureBuffer) {
    ExpectPeaksWithin(&RgbaImage::readPng,
                      {
                          {"4096 x 4000 RGBA in 68 bytes", PngFile(4096, 4000, 6, 5), 0},
                          {"4096 x 4000 grey in a few bytes", PngFile(4096, 4000, 0, 4001), 0},
                          {"flat 2048 x 1024 grey", PngFile(2048, 1024, 0, 2049 * 1024), 1},
                      },
                      kPngBytesPerFileByte, 0);
}

TEST(PictureMemory, BmpPixelsAreTakenOnlyAsFarAsTheFileHoldsThem) {
    const std::vector<uint8_t> grey(1024, 0);
    const std::vector<std::vector<uint8_t>> square(100, std::vector<uint8_t>(300, 9));
    ExpectPeaksWithin(&RgbaImage::readBmp,
                      {
                          {"30000 x 30000 in one row", fixtures::MakeBmp(40, 24, 30000, 30000, {}, {std::vector<uint8_t>(90000, 7)}), 0},
                          {"8-bit row of 40000", fixtures::MakeBmp(40, 8, 40000, 1, grey, {std::vector<uint8_t>(40000, 3)}), 1},
                          {"24-bit 100 x 100", fixtures::MakeBmp(40, 24, 100, 100, {}, square), 1},
                      },
                      kBmpBytesPerFileByte, kBmpPaletteBytes);
}

}  // namespace
