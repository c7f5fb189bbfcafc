// The program as the hand-held runs it: a program body linked with the
// runtime's entry point (tests/startup_program) is started in a child
// process on the simulated hand-held, headless on the virtual clock, from a
// scratch folder of its own with a system menu folder under the device root.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/isaac_random.h"
#include "core/maths_functions.h"
#include "tests/graphics/picture_fixtures.h"
#include "tests/support/ending_messages.h"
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
    // The first menu program the ending looks for, beside the program: a
    // shell script of the given commands.
    void WriteMenuProgram(const std::string& commands) const {
        const std::string menu = file("vo2vmenu.pge");
        FILE* script = std::fopen(menu.c_str(), "w");
        ASSERT_NE(script, nullptr);
        std::fputs(("#!/bin/sh\n" + commands).c_str(), script);
        std::fclose(script);
        ASSERT_EQ(chmod(menu.c_str(), 0755), 0);
    }
    std::string file(const std::string& name) const { return folder_.file(name); }
    // Runs the program with the arguments, after the shell commands `before`.
    ProgramRun run(const std::string& arguments, const std::string& before = "") const {
        const std::string command = before + "env VO2V_VIDEO=headless VO2V_CLOCK=virtual SDL_AUDIODRIVER=dummy VO2V_TRACE=1 "
                                    "VO2V_ROOT='" +
                                    folder_.file("root") + "' " VO2V_LAUNCH "'" + program() + "' " + arguments + " 2>&1";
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

    fixtures::ScratchFolder folder_;
};

// The output from the start-up's search for the executable on.
std::string FromStartUpDirectory(const std::string& output) {
    const size_t start = output.find("get pid\n");
    return start == std::string::npos ? output : output.substr(start);
}

// Checks how the output ends.
void ExpectTail(const std::string& output, const std::string& tail) {
    ASSERT_GE(output.size(), tail.size()) << output;
    EXPECT_EQ(output.substr(output.size() - tail.size()), tail);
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
                  ending::DirectoryMessages(program()) +
                      "fopen(\"smalfont.bmp\", \"rb\") failed. Mode is rb\n"
                      "fopen_case - bailing out\n"
                      "Init OK\n"
                      "body: command line [" + program() + " " + mode + " alpha b c ]\n"
                      "body: error state 0 0 0\n"
                      "body: random 445915 987845\n"
                      "body: objects device held, input held (pointer 0), slots held, mixer held, "
                      "session held, archives held held, scene held\n" +
                      returned + "shutdown\n" + ending::HandOverMessages(program()) + AtExitReport +
                      "Cleaning up...");
    }

    // The random seed saturates at any present-day date.
    IsaacSeed(2147483647);
    EXPECT_EQ(RND(1000000), 445915);
    EXPECT_EQ(RND(1000000), 987845);

    // "Loading..." in the built-in font (8 x 8 cells), centred: the text's
    // cells from 120,116 hold every lit pixel; the outline of the "L" (its
    // stroke in the glyph's column 1) lies in the cells' column 1 and top row.
    const started::Frame shown = loadingFrame();
    ASSERT_EQ(shown.size(), static_cast<size_t>(started::Width * started::Height));
    int left = started::Width, top = started::Height;
    for (int y = 0; y < started::Height; ++y) {
        for (int x = 0; x < started::Width; ++x) {
            if (shown[y * started::Width + x] == 0) continue;
            EXPECT_TRUE(started::Inside(x, y, 120, 116, 10 * 8, 8)) << x << "," << y;
            left = std::min(left, x);
            top = std::min(top, y);
        }
    }
    EXPECT_EQ(left, 121);
    EXPECT_EQ(top, 116);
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
    // No menu program takes over: the process exits with the error code.
    EXPECT_EQ(result.exitCode, 9);
    const std::string output = FromStartUpDirectory(result.output);
    ExpectTail(output, "startup_program: runtime error 9 (array index out of range or array not dimensioned)\n"
                       "shutdown\n-End On Line\n9\n-1\n0\n0\n" +
                           ending::HandOverMessages(program()) + AtExitReport + "Cleaning up...");
    EXPECT_EQ(output.find("body: returns"), std::string::npos);

    // With a menu program the error is told all the same, and the menu
    // takes over.
    WriteMenuProgram("echo menu started\n");
    const ProgramRun handedOver = run("error");
    EXPECT_EQ(handedOver.exitCode, 0);
    const size_t line = handedOver.output.find("startup_program: runtime error 9 ");
    EXPECT_NE(line, std::string::npos) << handedOver.output;
    EXPECT_LT(line, handedOver.output.find("shutdown\n"));
    ExpectTail(handedOver.output, "vo2v: exec vo2vmenu.pge vo2vmenu.vpe\nmenu started\n");
}

TEST_F(ProgramStart, MenuProgramFindsThePendingFilesWritten) {
    WriteMenuProgram("echo menu started\ncat work/game.ini work/data.txt work/channel.txt > seen\n");

    const ProgramRun result = run("files");
    EXPECT_EQ(result.exitCode, 0);
    ExpectTail(result.output,
               ending::DirectoryMessages(program()) + "vo2v: exec vo2vmenu.pge vo2vmenu.vpe\nmenu started\n");

    // Written before the working directory changes to the executable's: in
    // the folder the program left it in.
    const std::vector<uint8_t> seen = fixtures::ReadBytes(file("seen"));
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "[S]\r\nk=v\r\n\r\nline\r\nbuffered");
}

// Under a limit on file sizes, a save that would pass it fails with its
// cause, named in one line; the old file stays as it was, nothing is left
// beside it, and the program goes on.
TEST_F(ProgramStart, ASaveOverTheLimitOnFileSizesIsNamedAndTheProgramGoesOn) {
    const std::string old(3000, 'o');
    fixtures::WriteBytes(file("big.src"), std::vector<uint8_t>(1500000, 'n'));
    fixtures::WriteBytes(file("big.dat"), std::vector<uint8_t>(old.begin(), old.end()));
    const ProgramRun result = run("copy", "ulimit -f 1024 && ");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("startup_program: big.dat: cannot write it: File too large; it stays as it was\n"
                                 "body: goes on\n"),
              std::string::npos)
        << result.output;
    const std::vector<uint8_t> kept = fixtures::ReadBytes(file("big.dat"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
    DIR* folder = opendir(file(".").c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = readdir(folder)) {
        EXPECT_EQ(std::string(entry->d_name).find(".big.dat."), std::string::npos) << "left beside: " << entry->d_name;
    }
    closedir(folder);
}

// The runtime changes into the program's own folder at start-up: a relative
// root is still the one in the folder the program was started in, the only
// place the hand-held's folders are made.
TEST_F(ProgramStart, ARelativeRootIsTakenFromTheStartFolder) {
    ASSERT_EQ(std::system(("mkdir '" + file("start") + "'").c_str()), 0);
    const std::string command = "cd '" + file("start") +
                                "' && env VO2V_VIDEO=headless VO2V_CLOCK=virtual SDL_AUDIODRIVER=dummy VO2V_ROOT=card "
                                VO2V_LAUNCH "'" + program() + "' end > out.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> output = fixtures::ReadBytes(file("start/out.txt"));
    EXPECT_EQ(status, 0) << std::string(output.begin(), output.end());
    struct stat found;
    for (const char* folder : {"start/card/mnt/sd", "start/card/etc", "start/card/usr/vo2v"}) {
        EXPECT_EQ(stat(file(folder).c_str(), &found), 0) << folder;
    }
    EXPECT_NE(stat(file("card").c_str(), &found), 0);
}

}  // namespace
