// Saving the screen and sprites as BMP and PNG files, read back to the
// expected pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "tests/graphics/test_pictures.h"

namespace {

using pictures::Distinct;

class PictureSaving : public started::StartedRuntime {
protected:
    // Reads a saved file back; each pixel as RGB565, or the key for a
    // transparent one.
    std::vector<uint16_t> readBack(const std::string& path, int w, int h) {
        RgbaImage image;
        if (image.readBmp(path.c_str(), 0x8000FF) == 0) {
            EXPECT_EQ(image.readPng(path.c_str(), -1), 1) << path;
        }
        EXPECT_EQ(image.width, w) << path;
        EXPECT_EQ(image.height, h) << path;
        std::vector<uint16_t> pixels;
        if (image.width != w || image.height != h) return pixels;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = image.pixel(x, y);
                pixels.push_back(p[3] == 0 ? pictures::Key : RgbToRgb565(p[0], p[1], p[2]));
            }
        }
        return pixels;
    }
    void load(int sprite, int w, int h, const pictures::Hole& hole) {
        const std::string path = folder.file("in.png");
        pictures::WritePng(path, w, h, Distinct, hole);
        LOADSPRITE(path.c_str(), sprite);
    }
    fixtures::ScratchFolder folder;
};

const auto Hole = [](int x, int y) { return x == y; };

std::vector<uint16_t> Expected(int w, int h, const pictures::Colour& colour) {
    std::vector<uint16_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) pixels.push_back(colour(x, y));
    }
    return pixels;
}

TEST_F(PictureSaving, SpritesAsBmpAndPngKeepTheirTransparentPixels) {
    load(1, 7, 5, Hole);
    const auto expected = Expected(7, 5, [](int x, int y) { return Hole(x, y) ? pictures::Key : Distinct(x, y); });
    // A blend mode must not disturb the probe of the transparent colour.
    SETALPHA(0.5);
    // The name ".png" alone is too short to be a PNG file's.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(folder.file("").c_str()), 0);
    for (const char* name : {"sprite.bmp", "lower.png", "UPPER.PNG", "Mixed.Png", ".png"}) {
        ASSERT_EQ(SAVESPRITE(name, 1), 1) << name;
        const auto bytes = fixtures::ReadBytes(name);
        ASSERT_GT(bytes.size(), 4u);
        const bool png = std::string(name) != ".png" && std::string(name) != "sprite.bmp";
        EXPECT_EQ(bytes[1], png ? 'P' : 'M') << name;
        EXPECT_EQ(readBack(name, 7, 5), expected) << name;
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(started::BackPixel(4, 4), 0);  // the screen is left alone

    // A 3-pixel-wide BMP has rows of 12 bytes; the marked transparent pixel
    // is B 128, G 0, R 255.
    load(2, 3, 2, Hole);
    const std::string path = folder.file("narrow.bmp");
    ASSERT_EQ(SAVESPRITE(path.c_str(), 2), 1);
    const auto bytes = fixtures::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    const std::vector<uint8_t> topLeft(bytes.begin() + 54 + 12, bytes.begin() + 54 + 15);
    EXPECT_EQ(topLeft, (std::vector<uint8_t>{128, 0, 255}));
}

TEST_F(PictureSaving, TheWholeScreenWhateverTheViewport) {
    for (int y = 0; y < started::Height; ++y) {
        for (int x = 0; x < started::Width; ++x) started::BackPixel(x, y) = Distinct(x, y);
    }
    SETVIEWPORT(100, 100, 20, 20);
    for (const char* name : {"screen.bmp", "screen.png"}) {
        const std::string path = folder.file(name);
        ASSERT_EQ(SAVESCREEN(path.c_str()), 1) << name;
        EXPECT_EQ(readBack(path, started::Width, started::Height), Expected(started::Width, started::Height, Distinct))
            << name;
    }
}

TEST_F(PictureSaving, GrabsOfAnySizeAreSavedFromTheTextureAlone) {
    load(1, 6, 6, nullptr);
    DRAWSPRITE(1, 0, 0);
    GRABSPRITE(3, 4, 4, -3, -2);  // negative sizes: 3 × 2 from (4, 4)
    const std::string path = folder.file("grab.bmp");
    ASSERT_EQ(SAVESPRITE(path.c_str(), 3), 1);
    EXPECT_EQ(readBack(path, 3, 2), Expected(3, 2, [](int x, int y) { return x < 2 ? Distinct(4 + x, 4 + y) : 0; }));

    // Wholly outside the viewport: a size without pixels, nothing to save.
    GRABSPRITE(4, 400, 400, 10, 10);
    EXPECT_EQ(SAVESPRITE(folder.file("outside.bmp").c_str(), 4), 0);
    EXPECT_TRUE(fixtures::ReadBytes(folder.file("outside.bmp")).empty());
    EXPECT_EQ(SAVESPRITE(folder.file("empty.png").c_str(), 5), 0);
    EXPECT_EQ(SAVESPRITE(folder.file("outside.png").c_str(), 70000), 0);

    // A render target not yet ended is saved at its texture's size.
    CREATERENDERTARGET(0, 6, 5, 3);
    ASSERT_EQ(SAVESPRITE(folder.file("target.png").c_str(), 6), 1);
    EXPECT_EQ(readBack(folder.file("target.png"), 8, 4), std::vector<uint16_t>(32, pictures::Key));
}

TEST_F(PictureSaving, FailedWritesLeaveNoFile) {
    load(1, 64, 64, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SAVESPRITE(folder.file("no/such/folder/out.bmp").c_str(), 1), 0);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("can't write to file: "));

    // Files of this process may not grow past 100 bytes while it writes.
    int bmp = -1, png = -1, texture = -1;
    fixtures::WithFileSizeLimit(100, [&] {
        bmp = static_cast<int>(SAVESPRITE(folder.file("big.bmp").c_str(), 1));
        png = static_cast<int>(SAVESCREEN(folder.file("big.png").c_str()));
        texture = DeviceInstance->sprites[1].writeBmp(folder.file("texture.bmp").c_str());
    });
    EXPECT_EQ(bmp, 0);
    EXPECT_EQ(png, 0);
    EXPECT_EQ(texture, 0);
    for (const char* name : {"big.bmp", "big.png", "texture.bmp"}) {
        EXPECT_TRUE(fixtures::ReadBytes(folder.file(name)).empty()) << name;
    }
}

TEST_F(PictureSaving, TextureBmpHasNoKeyHandling) {
    load(1, 3, 2, Hole);
    const std::string path = folder.file("texture.bmp");
    ASSERT_EQ(DeviceInstance->sprites[1].writeBmp(path.c_str()), 1);
    const auto bytes = fixtures::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 54 + 24);  // file size
    EXPECT_EQ(bytes[38] | bytes[39] << 8, 10000);   // resolution
    // The key pixel keeps its own RGB565 colour, 0xF810.
    EXPECT_EQ(readBack(path, 3, 2), Expected(3, 2, [](int x, int y) { return Hole(x, y) ? 0xF810 : Distinct(x, y); }));
    testing::internal::CaptureStdout();
    EXPECT_EQ(DeviceInstance->sprites[1].writeBmp(folder.file("no/such/out.bmp").c_str()), 0);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::EndsWith("can't open out file " +
                                                                           folder.file("no/such/out.bmp") + "\n"));
}

}  // namespace
