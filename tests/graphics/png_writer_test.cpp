/*
 * Tests SavePng by saving a 2 × 2 BGRA buffer and reading it back through RgbaImage::readPng, by
 * checking the report printed for a path that cannot be opened, and by checking that a write
 * stopped by a file size limit returns 0 and leaves no file. Each test writes inside its own
 * fixtures::ScratchFolder.
 */
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "graphics/png_writer.h"
#include "graphics/rgba_image.h"
#include "tests/graphics/picture_fixtures.h"

namespace {

TEST(PngWriterTest, BgraPixelsReadBackAsRgba) {
    fixtures::ScratchFolder folder;
    std::string path = folder.file("out.png");
    const uint8_t bgra[] = {1, 2, 3, 4, 10, 20, 30, 255, 200, 100, 50, 0, 7, 8, 9, 128};
    ASSERT_EQ(SavePng(path.c_str(), bgra, 2, 2), 1);
    RgbaImage image;
    ASSERT_EQ(image.readPng(path.c_str(), -1), 1);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    // Each pixel of the input with bytes 0 and 2 swapped and alpha kept, including alphas 0 and
    // 128. For example, {1, 2, 3, 4} reads back as {3, 2, 1, 4}.
    const uint8_t rgba[] = {3, 2, 1, 4, 30, 20, 10, 255, 50, 100, 200, 0, 9, 8, 7, 128};
    EXPECT_EQ(std::vector<uint8_t>(image.data, image.data + 16), std::vector<uint8_t>(rgba, rgba + 16));
}

TEST(PngWriterTest, UnopenableFileIsReported) {
    fixtures::ScratchFolder folder;
    std::string path = folder.file("no/such/folder/out.png");
    const uint8_t bgra[4] = {};
    testing::internal::CaptureStdout();
    EXPECT_EQ(SavePng(path.c_str(), bgra, 1, 1), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // Only the tail of the captured output is compared, so other text printed before the report
    // does not fail the test.
    std::string report = "can't write to file: " + path + "\n";
    ASSERT_GE(out.size(), report.size());
    EXPECT_EQ(out.substr(out.size() - report.size()), report);
}

TEST(PngWriterTest, FailedWriteLeavesNoPartialFile) {
    fixtures::ScratchFolder folder;
    std::string path = folder.file("out.png");
    std::vector<uint8_t> noise(64 * 64 * 4);
    // Bytes that vary from one to the next, so that the 64 × 64 PNG cannot stay within the
    // 100-byte limit.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 2654435761u >> 13);

    // Files of this process may not grow past 100 bytes while it writes.
    int result = -1;
    fixtures::WithFileSizeLimit(100, [&] { result = SavePng(path.c_str(), noise.data(), 64, 64); });

    EXPECT_EQ(result, 0);
    // A null result means no file, whole or partial, is left at the path.
    EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
}

}  // namespace
