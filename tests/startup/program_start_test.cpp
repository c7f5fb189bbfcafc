// The program as the hand-held runs it: a program body linked with the
// runtime's entry point (tests/startup_program) is started in a child
// process on the simulated hand-held, headless on the virtual clock, from a
// scratch folder of its own with a system menu folder under the device root.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/isaac_random.h"
#include "core/maths_functions.h"
#include "graphics/drawing_commands.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/started_runtime.h"

namespace {

struct ProgramRun {
    int exitCode = -1;   // -1 when the program did not exit normally
    std::string output;  // standard output and error together
};

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system(("mkdir -p '" + folder_.file("root/usr/vo2v") + "'").c_str()), 0);
        ASSERT_EQ(std::system(("cp '" VO2V_BIN_DIR "/startup_program' '" + program() + "'").c_str()), 0);
    }

    std::string program() const { return folder_.file("startup_program"); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    // The scratch folder itself, where the program runs.
    std::string base() const {
        const std::string dir = folder_.file("");
        return dir.substr(0, dir.size() - 1);
    }

    ProgramRun run(const std::string& arguments) const {
        const std::string command = "env VO2V_VIDEO=headless VO2V_CLOCK=virtual SDL_AUDIODRIVER=dummy VO2V_TRACE=1 "
                                    "VO2V_ROOT='" +
                                    folder_.file("root") + "' '" + program() + "' " + arguments + " 2>&1";
        ProgramRun result;
        FILE* out = popen(command.c_str(), "r");
        if (out == nullptr) return result;
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) result.output.append(buffer, n);
        const int status = pclose(out);
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        return result;
    }

    // The frame the body found on display after the start-up.
    started::Frame loadingFrame() const {
        const std::vector<uint8_t> bytes = fixtures::ReadBytes(file("loading_frame.raw"));
        started::Frame frame(bytes.size() / 2);
        for (size_t i = 0; i < frame.size(); ++i) {
            frame[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        }
        return frame;
    }

    // The ending sequence's messages from the working directory on, as they
    // follow "shutdown" and the optional report when no menu program exists.
    std::string handOverAttempts() const {
        return "get pid\nread link\nexepath via /proc/ = " + program() + "\nchdir(\"" + base() + "\") = 1\n" +
               "vo2v: exec vo2vmenu.pge vo2vmenu.vpe\n"
               "vo2v: exec vo2vmenu.pgu vo2vmenu.vpu\n"
               "vo2v: exec vo2vmenu vo2vmenu\n"
               "chdir(\"/usr/vo2v\") = 1\n"
               "vo2v: exec vo2vmenu vo2vmenu\n"
               "exit\n";
    }

    fixtures::ScratchFolder folder_;
};

// The output from the start-up's search for the executable on.
std::string FromStartUpDirectory(const std::string& output) {
    const size_t start = output.find("get pid\n");
    return start == std::string::npos ? output : output.substr(start);
}

const std::string AtExitReport =
    "at exit: device released, input released, slots released, mixer released, session released, "
    "archives released released, scene held\n";

TEST_F(ProgramStart, StartsShowsLoadingAndEndsInOrder) {
    // END and a body that returns end the same way.
    for (const char* mode : {"end", "return"}) {
        SCOPED_TRACE(mode);
        const ProgramRun result = run(std::string(mode) + " alpha 'b c'");
        EXPECT_EQ(result.exitCode, 0);

        const std::string returned = std::string(mode) == "return" ? "body: returns\n" : "";
        EXPECT_EQ(FromStartUpDirectory(result.output),
                  handOverAttempts().substr(0, handOverAttempts().find("vo2v: exec")) +
                      "fopen(\"smalfont.bmp\", \"rb\") failed. Mode is rb\n"
                      "fopen_case - bailing out\n"
                      "Init OK\n"
                      "body: command line [" + program() + " " + mode + " alpha b c ]\n"
                      "body: error state 0 0 0\n"
                      "body: random 445915 987845\n"
                      "body: objects device held, input held (pointer 0), slots held, mixer held, "
                      "session held, archives held held, scene held\n" +
                      returned + "shutdown\n" + handOverAttempts() + AtExitReport + "Cleaning up...");
    }

    // The random seed saturates at any present-day date.
    IsaacSeed(2147483647);
    EXPECT_EQ(RND(1000000), 445915);
    EXPECT_EQ(RND(1000000), 987845);

    // "Loading..." in the built-in font (8 x 8), centred.
    const started::Frame shown = loadingFrame();
    started::StartDevice();
    DRAWTEXT("Loading...", (320 - 10 * 8) / 2, (240 - 8) / 2);
    const started::Frame expected = started::ShowFrame();
    started::StopDevice();
    ASSERT_LT(std::count(expected.begin(), expected.end(), 0), started::Width * started::Height);
    started::ExpectFrame(shown, [&](int x, int y) { return expected[y * started::Width + x]; });
}

// The RGB565 colour a font cell of the small font below is filled with.
uint16_t CellColour(int character) {
    return static_cast<uint16_t>((character & 31) << 11 | (character >> 5) << 5 | 31);
}

TEST_F(ProgramStart, LoadingUsesTheSmallFontBesideTheProgram) {
    // 128 cells of 7 x 9, each filled with a colour of its own.
    constexpr int cellW = 7, cellH = 9, width = 16 * cellW, height = 8 * cellH;
    std::vector<std::vector<uint8_t>> rows;
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = height - 1 - fileRow;  // stored bottom-up
        std::vector<uint8_t> row;
        for (int x = 0; x < width; ++x) {
            const int character = y / cellH * 16 + x / cellW;
            row.push_back(0xF8);
            row.push_back(static_cast<uint8_t>((character >> 5) << 2));
            row.push_back(static_cast<uint8_t>((character & 31) << 3));
        }
        rows.push_back(row);
    }
    fixtures::WriteBytes(file("SmalFont.BMP"), fixtures::MakeBmp(40, 24, width, height, {}, rows));

    const ProgramRun result = run("end");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("Init OK\n"), std::string::npos) << result.output;

    // x = (320 - 10 * 7) / 2 = 125, y = (240 - 9) / 2 = 115.5, drawn at 115.
    const std::string text = "Loading...";
    started::ExpectFrame(loadingFrame(), [&](int x, int y) -> uint16_t {
        if (!started::Inside(x, y, 125, 115, 10 * cellW, cellH)) return 0;
        return CellColour(text[(x - 125) / cellW]);
    });
}

TEST_F(ProgramStart, RuntimeErrorEndsWithItsReport) {
    const ProgramRun result = run("error");
    EXPECT_EQ(result.exitCode, 0);
    const std::string output = FromStartUpDirectory(result.output);
    const std::string ending = "shutdown\n-End On Line\n9\n-1\n0\n0\n" + handOverAttempts() + AtExitReport +
                               "Cleaning up...";
    ASSERT_GE(output.size(), ending.size()) << output;
    EXPECT_EQ(output.substr(output.size() - ending.size()), ending);
    EXPECT_EQ(output.find("body: returns"), std::string::npos);
}

TEST_F(ProgramStart, MenuProgramFindsThePendingFilesWritten) {
    // The first menu program the ending looks for, beside the program.
    const std::string menu = file("vo2vmenu.pge");
    FILE* script = std::fopen(menu.c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("#!/bin/sh\necho menu started\ncat game.ini data.txt channel.txt > seen\n", script);
    std::fclose(script);
    ASSERT_EQ(chmod(menu.c_str(), 0755), 0);

    const ProgramRun result = run("files");
    EXPECT_EQ(result.exitCode, 0);
    // Written after the shut-down, before the working directory changes.
    const std::string output = result.output;
    const std::string ending = "chdir(\"" + base() + "\") = 1\nvo2v: exec vo2vmenu.pge vo2vmenu.vpe\nmenu started\n";
    ASSERT_GE(output.size(), ending.size()) << output;
    EXPECT_EQ(output.substr(output.size() - ending.size()), ending);
    EXPECT_LT(output.find("shutdown\n"), output.find("ok, write mode - simply fopen now (1)\nget pid\n"));

    const std::vector<uint8_t> seen = fixtures::ReadBytes(file("seen"));
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "[S]\r\nk=v\r\n\r\nline\r\nbuffered");
}

}  // namespace
