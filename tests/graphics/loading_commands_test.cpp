// Loading pictures and fonts from disk and from an archive packed by the
// packer tool, and the cross-fade to a new background on the virtual clock.
#include "graphics/loading_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "graphics/rgb565.h"
#include "graphics/rgba_image.h"
#include "tests/graphics/test_pictures.h"

namespace {

using pictures::Canvas;
using pictures::Distinct;
using started::ExpectFrame;
using started::ShowFrame;
using started::Width;

class LoadingCommands : public ::testing::Test {
protected:
    void SetUp() override { started::StartDevice(folder.file("pack.bnx")); }
    void TearDown() override { started::StopDevice(); }

    // Packs the files of the scratch folder into pack.bnx and removes them.
    void pack(const std::string& names) {
        const std::string command = "cd '" + folder.file("") + "' && " VO2V_LAUNCH + std::string(VO2V_BIN_DIR) + "/bnxpack pack.bnx " +
                                    names + " > /dev/null && rm " + names;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Start-up's look for "smalfont.bmp" found no archive and switched it off.
        const DynString archive = folder.file("pack.bnx").c_str();
        USEBUNDLE(archive, archive);
    }
    uint16_t shownAt(const started::Frame& frame, int x, int y) { return frame[y * Width + x]; }

    fixtures::ScratchFolder folder;
};

TEST_F(LoadingCommands, SpritesFromDiskAndFromTheArchive) {
    pictures::WriteBmp(folder.file("disk.bmp"), 6, 5, Distinct);
    pictures::WritePng(folder.file("packed.png"), 7, 3, Distinct, [](int x, int) { return x == 0; });
    pack("packed.png");

    LOADSPRITE(folder.file("disk.bmp").c_str(), 1);
    LOADSPRITE("grafica/packed.png", 2);  // not on disk: unpacked from the archive
    LOADSPRITE("grafica/PACKED.PNG", 3);  // entry names ignore case
    const SpriteInfo& info = DeviceInstance->spriteInfo[2];
    EXPECT_EQ(info.width, 7);
    EXPECT_EQ(info.textureWidth, 7);
    EXPECT_EQ(info.height, 3);
    DRAWSPRITE(1, 10, 10);
    DRAWSPRITE(2, 30, 10);
    DRAWSPRITE(3, 50, 10);
    Canvas canvas;
    canvas.picture(10, 10, 6, 5, Distinct);
    canvas.picture(30, 10, 7, 3, Distinct, [](int x, int) { return x == 0; });
    canvas.picture(50, 10, 7, 3, Distinct, [](int x, int) { return x == 0; });
    ExpectFrame(ShowFrame(), canvas);

    EXPECT_EQ(LoadSpriteDefaultKey("grafica/packed.png", 4), 1);
    EXPECT_EQ(LoadSpriteDefaultKey("grafica/none.png", 4), 0);
    EXPECT_EQ(DeviceInstance->spriteInfo[4].width, 0);
}

TEST_F(LoadingCommands, BmpIsTriedBeforePngWhateverTheName) {
    pictures::WriteBmp(folder.file("named.png"), 4, 4, Distinct);
    pictures::WritePng(folder.file("named.bmp"), 5, 5, Distinct);
    LOADSPRITE(folder.file("named.png").c_str(), 1);
    LOADSPRITE(folder.file("named.bmp").c_str(), 2);
    double w, h;
    GETSPRITESIZE(1, w, h);
    EXPECT_EQ(w, 4);
    GETSPRITESIZE(2, w, h);
    EXPECT_EQ(w, 5);

    // The device's transparent colour applies to BMP pixels; the fixed key
    // of LoadSpriteDefaultKey does not change with it.
    // Pixels 0x00FC00 and 0x8000FF.
    fixtures::WriteBytes(folder.file("keyed.bmp"), fixtures::MakeBmp(40, 24, 2, 1, {}, {{0, 252, 0, 128, 0, 255}}));
    SETTRANSPARENTCOLOUR(0x00FC00);
    LOADSPRITE(folder.file("keyed.bmp").c_str(), 3);
    EXPECT_EQ(DeviceInstance->sprites[3].pixels[0], DeviceInstance->sprites[3].colourKey);
    LoadSpriteDefaultKey(folder.file("keyed.bmp").c_str(), 4);
    EXPECT_EQ(DeviceInstance->sprites[4].pixels[1], 0xF810);
    EXPECT_EQ(DeviceInstance->sprites[4].hasKeyPixels, 1);
}

TEST_F(LoadingCommands, MissingPicturesEmptyTheSprite) {
    pictures::WritePng(folder.file("cells.png"), 8, 8, Distinct);
    LOADANIMSPRITE(folder.file("cells.png").c_str(), 5, 4, 4);
    testing::internal::CaptureStdout();
    LOADSPRITE("missing.png", 5);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::EndsWith("LOADSPRITE: failed to open file: missing.png\n"));
    EXPECT_EQ(out.find("LOADSPRITE"), out.rfind("LOADSPRITE"));  // once
    const SpriteInfo& info = DeviceInstance->spriteInfo[5];
    EXPECT_EQ(info.textureWidth, -1);
    EXPECT_EQ(info.textureHeight, -1);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    LOADANIMSPRITE("missing.png", 5, 2, 2);  // keeps the cell size
    EXPECT_EQ(info.frameWidth, 4);

    // A file that resolves but is no picture leaves the sprite empty.
    fixtures::WriteBytes(folder.file("junk.png"), {1, 2, 3});
    LOADSPRITE(folder.file("junk.png").c_str(), 5);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(DeviceInstance->sprites[5].pixels, nullptr);
}

TEST_F(LoadingCommands, FontsFallBackToTheBuiltInFont) {
    pictures::WritePng(folder.file("font.png"), 64, 32, Distinct);
    const struct {
        std::string file;
        double font;
        int slot, width, height;
    } cases[] = {
        {"missing.bmp", 40, 31, 8, 8}, {"", -3, 0, 8, 8}, {folder.file("font.png"), 5.7, 5, 4, 4},
        {"missing.bmp", 5, 5, 8, 8},  // a failed load installs the built-in font again
    };
    for (const auto& c : cases) {
        LOADFONT(c.file.c_str(), c.font);
        EXPECT_EQ(CurrentFont, c.slot) << c.file;
        double w, h;
        GETFONTSIZE(w, h);
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
    }
}

TEST_F(LoadingCommands, BackgroundPicture) {
    pictures::WritePng(folder.file("back.png"), 400, 300, Distinct);  // larger than the screen
    testing::internal::CaptureStdout();
    LOADBMP(folder.file("back.png").c_str());
    EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::StartsWith("Loadbmp\nBundling\nOK?\n"));
    EXPECT_EQ(DeviceInstance->screenSlots[0].width, 400);
    Canvas canvas;
    canvas.picture(0, 0, 320, 240, Distinct);
    ExpectFrame(ShowFrame(), canvas);
    ExpectFrame(ShowFrame(), canvas);  // every frame starts from it

    DRAWRECT(0, 0, 10, 10, 0xFFFFFF);
    testing::internal::CaptureStdout();
    LOADBMP("missing.bmp");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::StartsWith("Loadbmp\nBundling\n"));
    EXPECT_THAT(out, testing::EndsWith("\nfailed\n"));
    EXPECT_EQ(DeviceInstance->screenSlots[0].height, 0);
    ExpectFrame(ShowFrame(), Canvas());
}

// An additive plot of colour c at blend b onto d.
uint16_t Added(uint16_t c, uint16_t d, int b) {
    uint16_t out = 0;
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
        const uint32_t s = (d & mask) + (((c & mask) * b) >> 8);
        out |= static_cast<uint16_t>(s <= mask ? (s & mask) : mask);
    }
    return out;
}

TEST_F(LoadingCommands, FadeToANewBackground) {
    const uint16_t oldColour = 0x8410, newColour = 0x39E7;
    pictures::WritePng(folder.file("new.png"), 320, 240, [&](int, int) { return newColour; });
    pack("new.png");
    DRAWRECT(0, 0, 320, 240, pictures::Basic(oldColour));
    std::string error;
    const std::string first = folder.file("first.png");
    ASSERT_TRUE(sim::RunInputScript("30 capture " + first, &error)) << error;

    const double start = DeviceTime();
    testing::internal::CaptureStdout();
    FADEBACKGROUND("grafica/new.png");
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(DeviceTime() - start, 1500, 40);

    // The first frame: the old screen at 0.9 and the new picture at 0.1.
    RgbaImage shot;
    ASSERT_EQ(shot.readPng(first.c_str(), -1), 1);
    const uint8_t* p = shot.pixel(100, 100);
    EXPECT_EQ(RgbToRgb565(p[0], p[1], p[2]), Added(newColour, Added(oldColour, 0, 229), 25));

    // Afterwards the new picture is the background at full strength.
    EXPECT_EQ(DeviceInstance->screenSlots[1].pixels, nullptr);
    EXPECT_EQ(DeviceInstance->screenSlots[2].pixels, nullptr);
    Canvas canvas;
    canvas.rect(0, 0, 320, 240, newColour);
    sim::AdvanceClock(20000);
    ExpectFrame(sim::ShownFrame(), canvas);
    ExpectFrame(ShowFrame(), canvas);

    // A name that cannot be resolved changes nothing.
    const double before = DeviceTime();
    FADEBACKGROUND("grafica/none.png");
    EXPECT_LT(DeviceTime() - before, 1.0);
}

}  // namespace
