/*
 * Checks that WarnAboutFile formats its message printf-style after the program's short name and
 * the file name. By default it writes that line, with a newline, to standard error. Once
 * SetFileWarningSink installs a function, the sink receives the line without the newline and
 * nothing reaches standard error. Passing nullptr brings back the standard error stream.
 */
#include "core/file_warning.h"

#include <errno.h>  // program_invocation_short_name
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Caught;

void Catch(const std::string& line) { Caught.push_back(line); }

TEST(FileWarning, GoesToTheStandardErrorStreamOrToTheSinkGiven) {
    const std::string program = program_invocation_short_name;
    testing::internal::CaptureStderr();
    WarnAboutFile("a.png", "libpng error: %s", "Read Error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), program + ": a.png: libpng error: Read Error\n");

    Caught.clear();
    SetFileWarningSink(Catch);
    testing::internal::CaptureStderr();
    WarnAboutFile("b.bmp", "BMP reader: %d bytes", 3);
    // An empty file name still leaves its slot, which gives ": : " in the line.
    WarnAboutFile("", "cannot write it");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Caught,
              (std::vector<std::string>{program + ": b.bmp: BMP reader: 3 bytes", program + ": : cannot write it"}));

    SetFileWarningSink(nullptr);
    testing::internal::CaptureStderr();
    WarnAboutFile("c.lvl", "damaged");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), program + ": c.lvl: damaged\n");
    // Still two lines, so after the reset Catch received nothing more.
    EXPECT_EQ(Caught.size(), 2u);
}

}  // namespace
