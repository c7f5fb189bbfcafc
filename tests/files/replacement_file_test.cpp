#include "files/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/files/scratch_dir.h"

namespace {

class ReplacementFileTest : public ScratchDir {};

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

// Targets whose names agree in their first 200 characters, as far as a new
// file's name keeps a target's name: each new file's name still tells whose
// it is, so that replacing one target clears only the new files left behind
// for that target. A name as long as a file name may be is replaced as any.
TEST_F(ReplacementFileTest, TargetsWhoseLongNamesBeginAlikeKeepTheirLeftoversApart) {
    const std::string stem(200, 'n');
    const std::string targets[] = {stem + "1", stem + "2", std::string(255, 'n')};
    std::vector<std::unique_ptr<ReplacementFile>> left;
    for (const std::string& target : targets) {
        WriteText(target, "old");
        left.push_back(std::make_unique<ReplacementFile>(target));
        ASSERT_TRUE(left.back()->good()) << left.back()->cause();
        // Left behind two hours ago by a writer that died.
        const timespec when{::time(nullptr) - 2 * 60 * 60, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, left.back()->temporaryPath().c_str(), times, 0), 0);
    }
    for (size_t i = 0; i < std::size(targets); ++i) {
        ReplacementFile file(targets[i]);
        EXPECT_TRUE(file.write("new", 3));
        EXPECT_TRUE(file.commit()) << i << ": " << file.cause();
        EXPECT_EQ(ReadText(targets[i]), "new") << i;
        for (size_t k = 0; k < std::size(targets); ++k) {
            EXPECT_EQ(Exists(left[k]->temporaryPath()), k > i) << "after replacing " << i << ", the leftover of " << k;
        }
    }
}

}  // namespace
