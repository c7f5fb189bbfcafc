// Whole runs under an input script, in child processes: the same script on
// the virtual clock gives byte-identical captures, and the captures show the
// input the script gave at that moment.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "probe_process.h"
#include "sim/touch_calibration.h"
#include "tests/support/temp_dir.h"

namespace {

const char kScript[] =
    "# buttons and pen as the probe draws them\n"
    "100 hold B\n"
    "300 touch 50 60\n"
    "500 capture held.png\n"
    "600 untouch\n"
    "700 hold\n"
    "800 capture released.png\n"
    "900 exit\n";

// The panel's calibration under the run's root; the probe reads raw values
// with the default one, so the pen lands where the two disagree.
const char kCalibration[] = "6203 0 -1000000 0 -4200 16000000 65536\n";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the probe under the script in the folder.
void RunScript(const TempDir& folder) {
    std::ofstream(folder / "input.txt") << kScript;
    mkdir((folder / "root").c_str(), 0755);
    mkdir((folder / "root/etc").c_str(), 0755);
    std::ofstream(folder / "root/etc/pointercal") << kCalibration;
    ProbeRun run = RunProbe("-u VO2V_CLOCK VO2V_VIDEO=headless VO2V_STRICT=1 VO2V_INPUT=input.txt "
                            "VO2V_ROOT='" + (folder / "root") + "'",
                            "", folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

struct Picture {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    const uint8_t* At(int x, int y) const { return &rgb[3 * (y * width + x)]; }
};

Picture Load(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        p.width = int(image.width);
        p.height = int(image.height);
    }
    return p;
}

uint32_t Milliseconds(const Picture& p) {
    uint16_t low = uint16_t((p.At(0, 0)[0] >> 3) << 11 | (p.At(0, 0)[1] >> 2) << 5 | p.At(0, 0)[2] >> 3);
    uint16_t high = uint16_t((p.At(1, 0)[0] >> 3) << 11 | (p.At(1, 0)[1] >> 2) << 5 | p.At(1, 0)[2] >> 3);
    return uint32_t(high) << 16 | low;
}

TEST(ScriptRun, RepeatsByteForByteAndShowsTheInput) {
    TempDir firstFolder("vo2v_script_run"), secondFolder("vo2v_script_run");
    RunScript(firstFolder);
    RunScript(secondFolder);
    const std::string& first = firstFolder.path();
    const std::string& second = secondFolder.path();
    for (const char* capture : {"held.png", "released.png"}) {
        std::string a = ReadFile(first + "/" + capture);
        ASSERT_FALSE(a.empty()) << capture;
        EXPECT_EQ(a, ReadFile(second + "/" + capture)) << capture;
    }

    Picture held = Load(first + "/held.png");
    ASSERT_EQ(held.width, 320);
    ASSERT_EQ(held.height, 240);
    // B is bit 13 of the button word: RGB565 0x2000, red 4 of 31.
    EXPECT_EQ(held.At(100, 100)[0], 33);
    EXPECT_EQ(held.At(100, 100)[1], 0);
    // The pen's white square, where the probe's calibration puts the raw
    // values made for screen pixel 50,60.
    sim::TouchCalibration panel = sim::TouchCalibration::Parse(kCalibration), probe;
    int x = probe.ScreenX(panel.RawX(50)), y = probe.ScreenY(panel.RawY(60));
    EXPECT_NE(x, 50);
    EXPECT_EQ(held.At(x, y)[0], 255);
    EXPECT_EQ(held.At(x + 3, y + 3)[2], 255);
    EXPECT_EQ(held.At(x + 4, y + 4)[0], 33);

    Picture released = Load(first + "/released.png");
    ASSERT_EQ(released.width, 320);
    EXPECT_EQ(released.At(100, 100)[0], 0);
    EXPECT_EQ(released.At(x, y)[0], 0);

    // The frames were drawn less than two frames before their capture.
    uint32_t heldMs = Milliseconds(held) % 100000, releasedMs = Milliseconds(released) % 100000;
    EXPECT_GE(heldMs, 466u);
    EXPECT_LE(heldMs, 500u);
    EXPECT_GE(releasedMs, 766u);
    EXPECT_LE(releasedMs, 800u);
}

TEST(ScriptRun, ABadScriptStopsTheRunAtOnce) {
    TempDir folder("vo2v_script_run");
    std::ofstream(folder / "input.txt") << "100 hold B\n50 hold\n";
    ProbeRun run = RunProbe("VO2V_VIDEO=headless VO2V_INPUT=input.txt", "", folder.path());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "vo2v: input script input.txt, line 2: times must not go back\n");
}

TEST(ScriptRun, HardwareFaultsOutsideTestsAreReportedOnceAndSkipped) {
    ProbeRun run = RunProbe("-u VO2V_STRICT VO2V_VIDEO=headless", "badblit");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output,
              "vo2v: blitter access outside physical RAM: destination 0x4000000, stride 640, "
              "320 x 240 pixels (RAM is 0x2000000-0x3FFFFFF) (further reports of this kind are "
              "not shown)\n");
}

}  // namespace
