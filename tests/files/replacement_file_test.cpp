#include "files/replacement_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "tests/files/scratch_dir.h"

namespace {

class ReplacementFileTest : public ScratchDir {
protected:
    static std::set<std::string> Entries(const char* folder = ".") {
        std::set<std::string> names;
        if (DIR* dir = opendir(folder)) {
            while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
            closedir(dir);
        }
        return names;
    }
};

TEST_F(ReplacementFileTest, TakesTheTargetsPlaceOnlyWhenCommitted) {
    WriteText("save.dat", "old");
    const std::set<std::string> before = Entries();
    {
        ReplacementFile file("save.dat");
        ASSERT_TRUE(file.good());
        // Hidden, beside the target, named after it.
        EXPECT_EQ(file.temporaryPath().rfind(".save.dat.", 0), 0u) << file.temporaryPath();
        EXPECT_TRUE(file.write("new", 3));
        EXPECT_EQ(ReadText("save.dat"), "old");
    }  // given up
    EXPECT_EQ(ReadText("save.dat"), "old");
    EXPECT_EQ(Entries(), before);

    ReplacementFile file("save.dat");
    EXPECT_TRUE(file.write("new ", 4));
    EXPECT_TRUE(file.write("copy", 4));
    EXPECT_TRUE(file.commit());
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(ReadText("save.dat"), "new copy");
    EXPECT_EQ(Entries(), before);
}

TEST_F(ReplacementFileTest, FailuresLeaveNothingBehind) {
    // No folder to create the file in.
    ReplacementFile nowhere("missing/save.dat");
    EXPECT_FALSE(nowhere.good());
    EXPECT_TRUE(nowhere.failed());
    EXPECT_FALSE(nowhere.write("x", 1));
    EXPECT_FALSE(nowhere.commit());

    // A target that cannot be replaced: a folder that holds a file.
    ASSERT_EQ(mkdir("busy", 0755), 0);
    WriteText("busy/inside.txt", "kept");
    const std::set<std::string> before = Entries();
    ReplacementFile file("busy");
    EXPECT_TRUE(file.write("x", 1));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(file.failed());
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(ReadText("busy/inside.txt"), "kept");
}

}  // namespace
