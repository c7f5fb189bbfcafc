/*
 * Runs each way the program can end inside a death-test child, then compares the child's joined
 * output and exit status with the expected sequence. That sequence is: the shutdown line, the end
 * report when DebugOutput is set, the hand-over flushes in reverse order of registration, the
 * attempts to hand over to a menu program, and the display release. Further tests check that
 * ShutdownRuntime prints on every call and that CutToDirectory cuts a path at its last slash or
 * backslash. They also check that FindExecutableDirectory finds the test binary's folder and
 * changes into it.
 */
#include "core/program_end.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug_output.h"
#include "core/error_state.h"
#include "core/executable_directory.h"
#include "core/hand_over_flush.h"
#include "core/number_array.h"
#include "core/runtime_shutdown.h"
#include "tests/support/ending_messages.h"

namespace {

// What every ending prints after its report, in the test programs' folder
// (where no menu program exists) with no system menu folder either.
std::string HandOverAttempts() {
    // Resolves VO2V_BIN_DIR to its canonical absolute form, so the expected attempts name the same
    // path as the program's own lookup.
    char binDir[PATH_MAX];
    EXPECT_NE(realpath(VO2V_BIN_DIR, binDir), nullptr);
    return ending::HandOverMessages(std::string(binDir) + "/test_core");
}

// The display back-end's release, the last at-exit handler of the runtime.
const std::string DisplayRelease = "Cleaning up...";

// The endings run in a fresh child process that shows the hand-over
// attempts; its standard output joins its error stream to be compared.
class ProgramEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Set in the parent so that each child, which the threadsafe style starts anew from the
        // binary, inherits it.
        setenv("VO2V_TRACE", "1", 1);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// Flushes first so that text buffered for standard output is neither lost nor written twice.
// Standard output is then pointed at standard error, the stream EXPECT_EXIT matches.
void OutputToErrorStream() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// The lambda is registered before RegisterEndProgramAtExit, and at-exit handlers run in reverse
// order, so it runs after the ending. "handler" therefore follows the hand-over attempts.
TEST_F(ProgramEnd, EndRunsTheSequenceOnceAndExitsWithZero) {
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            std::atexit([] {
                EndProgram();  // the sequence has run: returns at once
                std::puts("handler");
            });
            RegisterEndProgramAtExit();
            AddHandOverFlush([] { std::puts("flush first"); });
            AddHandOverFlush([] { std::puts("flush second"); });
            DebugOutput = 1;
            END();
        },
        testing::ExitedWithCode(0),
        testing::Eq("shutdown\n-End On Line\n0\n-1\n0\n0\nflush second\nflush first\n" +
                    HandOverAttempts() + "handler\n" + DisplayRelease));
}

// With no error recorded the report reads 0, -1, 0, 0. Here SetError at 2,40 followed by the move
// to 2,41 turns it into 3, 39, 41, 2.
TEST_F(ProgramEnd, ReportShowsTheRecordedError) {
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            DebugOutput = 1;
            SetSourcePosition(2, 40);
            SetError(3);
            SetSourcePosition(2, 41);
            EndProgram();
        },
        testing::ExitedWithCode(0),
        testing::Eq("shutdown\n-End On Line\n3\n39\n41\n2\n" + HandOverAttempts() + DisplayRelease));
}

// Without DebugOutput, only the shutdown line comes before the hand-over attempts, and exit's
// status 42 is kept.
TEST_F(ProgramEnd, ExitFromElsewhereRunsTheSequenceAndKeepsItsStatus) {
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            RegisterEndProgramAtExit();
            std::exit(42);
        },
        testing::ExitedWithCode(42), testing::Eq("shutdown\n" + HandOverAttempts() + DisplayRelease));
}

TEST_F(ProgramEnd, BadArrayIndexEndsWithErrorNine) {
    // Static, so the capture-less at-exit lambda can reach it.
    static NumberArray values;
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            std::atexit([] {
                // After the ending, a bad index gives a scratch element.
                *values.at(99) = 5;
                // Prints 0, although 5 was written through index 99 just before.
                std::printf("scratch %g\n", *values.at(-1));
            });
            DebugOutput = 1;
            values.dim(10);
            *values.at(9) = 1;
            *values.at(10) = 2;
            std::puts("went on");
        },
        testing::ExitedWithCode(9),
        testing::Eq("test_core: runtime error 9 (array index out of range or array not dimensioned)\n"
                    "shutdown\n-End On Line\n9\n-1\n0\n0\n" +
                    HandOverAttempts() + "scratch 0\n" + DisplayRelease));
}

// An ending through a failing operation says why on one line before the
// shut-down, and exits with the code when no menu program takes over; the
// report and the hand-over attempts stay as they are.
TEST_F(ProgramEnd, ErrorEndingNamesTheErrorAndExitsWithIt) {
    const struct {
        double code;
        const char* doing;
        int status;
        const char* line;
    } cases[] = {
        {3, "while reading 7k1.lvl: Is a directory", 3,
         "test_core: runtime error 3 (file read, write or open failed) while reading 7k1.lvl: Is a directory"},
        {7, "in READBYTE: channel 8 is not 0 to 7", 7,
         "test_core: runtime error 7 (bad argument or out of memory) in READBYTE: channel 8 is not 0 to 7"},
        {9, nullptr, 9, "test_core: runtime error 9 (array index out of range or array not dimensioned)"},
        {12, "", 12, "test_core: runtime error 12"},
        {300, nullptr, 1, "test_core: runtime error 300"},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                OutputToErrorStream();
                RegisterEndProgramAtExit();
                FailWithError(c.code, c.doing);
            },
            testing::ExitedWithCode(c.status),
            testing::Eq(std::string(c.line) + "\nshutdown\n" + HandOverAttempts() + DisplayRelease))
            << c.line;
    }
}

// A failed exec prints the attempt and the failure, then runs the whole ending again and exits
// with 0.
TEST_F(ProgramEnd, RunProgramHandsOverOrEnds) {
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            RUNPROGRAM("./no_such_program");
        },
        testing::ExitedWithCode(0),
        testing::Eq("shutdown\nvo2v: exec ./no_such_program ./no_such_program\n"
                    "failed to call: ./no_such_program\nshutdown\n" +
                    HandOverAttempts() + DisplayRelease));
    // A successful exec replaces the process, so only the lines before it appear, and /bin/true
    // supplies the status 0.
    EXPECT_EXIT(
        {
            OutputToErrorStream();
            RUNPROGRAM("/bin/true");
        },
        testing::ExitedWithCode(0), testing::Eq("shutdown\nvo2v: exec /bin/true /bin/true\n"));
}

TEST(RuntimeShutdown, SecondCallOnlyPrints) {
    testing::internal::CaptureStdout();
    ShutdownRuntime();
    ShutdownRuntime();
    // The second call prints "shutdown" again.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shutdown\nshutdown\n");
}

TEST(ExecutableDirectory, CutAtTheLastSeparator) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"/mnt/sd/game/prog.vpe", "/mnt/sd/game"},
        {"./", "."},
        {"/prog", "/"},
        {"C:\\games\\prog.exe", "C:\\games"},
        {"prog", "prog"},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        DynString path(c.path);
        CutToDirectory(path);
        EXPECT_STREQ(path.cStr(), c.directory) << c.path;
    }
}

// Besides returning the folder, FindExecutableDirectory changes the working directory into it, as
// the chdir trace line and getcwd show. The rest of the test program runs from there.
TEST(ExecutableDirectory, FindsTheRunningProgramsFolder) {
    char binDir[PATH_MAX];
    ASSERT_NE(realpath(VO2V_BIN_DIR, binDir), nullptr);
    testing::internal::CaptureStdout();
    const DynString found = FindExecutableDirectory();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(found.cStr(), binDir);
    EXPECT_NE(printed.find("chdir(\"" + std::string(binDir) + "\") = 1\n"), std::string::npos);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, binDir);
}

}  // namespace
