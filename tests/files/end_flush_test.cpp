// Pending file output must be on disk before the ending sequence hands the
// device over to the menu program: a successful exec runs no at-exit handler.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/error_state.h"
#include "files/channel_commands.h"
#include "files/ini_file.h"
#include "files/line_file_cache.h"
#include "sim/process_temp_folders.h"
#include "tests/files/scratch_dir.h"

namespace {

TEST(EndFlushTest, FilesAreWrittenBeforeTheHandOver) {
    // The child process runs this body again from the start: it finds the
    // folder the parent made through the environment.
    const char* shared = getenv("VO2V_END_FLUSH_DIR");
    std::string dir;
    if (shared) {
        dir = shared;
    } else {
        dir = MakeTempFolder("end_flush");
        ASSERT_FALSE(dir.empty());
        setenv("VO2V_END_FLUSH_DIR", dir.c_str(), 1);
        setenv("VO2V_ROOT", (dir + "/root").c_str(), 1);
        const std::string mkdir = "mkdir -p " + dir + "/root/usr/vo2v";
        ASSERT_EQ(system(mkdir.c_str()), 0);
        // The stand-in menu program records what it finds on disk.
        const std::string menu = dir + "/root/usr/vo2v/vo2vmenu";
        WriteText(menu, "#!/bin/sh\ncd " + dir + " && cat game.ini data.txt channel.txt > seen\n" +
                            "echo menu started >&2\n");
        ASSERT_EQ(chmod(menu.c_str(), 0755), 0);
    }

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0) exit(3);
            OPENINI("game.ini");
            INIWRITE("S", "k", "v");
            PUTDATALINE("data.txt", 1, "line");
            OPENFILE(0, "channel.txt", 0);
            WRITESTRING(0, "buffered");
            END();
        },
        testing::ExitedWithCode(0), "menu started");
    GTEST_FLAG_SET(death_test_style, "fast");

    EXPECT_EQ(ReadText(dir + "/seen"), "[S]\r\nk=v\r\n\r\nline\r\nbuffered");
    unsetenv("VO2V_END_FLUSH_DIR");
    const std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(system(cleanup.c_str()), 0);
}

}  // namespace
