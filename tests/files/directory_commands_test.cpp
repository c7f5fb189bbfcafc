/*
 * Checks the directory commands: wildcard matching of names, the order and packed return value of
 * LISTFILES, file deletion and type queries, and CURRENTDIR_S for deep and vanished working
 * directories. DirectoryTest inherits ScratchDir, which makes its folder the working directory, so
 * the relative names here land in a fresh folder.
 */
#include "files/directory_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "tests/files/scratch_dir.h"

namespace {

TEST(WildcardMatchTest, Table) {
    const struct {
        const char* pattern;
        const char* name;
        bool result;
    } cases[] = {
        {"*.png", "title.PNG", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"**a", "banana", true},
        {"*a", "ab", false},
        {"*ab", "aab", true},
        {"a?c", "a.c", false},
        {"a?c", "abc", true},
        {"a?", "a", false},
        {"*.lvl", "7k1.lvl", true},
        {"7K?.LVL", "7k1.lvl", true},
        {"*x*y", "axbxcy", true},
        {"a*", "b", false},
        {"\xE9*", "\xC9x", false},
    };
    // Streaming the pattern and name makes a failing row show which case broke.
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.result) << c.pattern << " / " << c.name;
}

class DirectoryTest : public ScratchDir {};

TEST_F(DirectoryTest, ListFilesGivesDirectoriesThenMatchingFiles) {
    ASSERT_EQ(mkdir("maps", 0755), 0);
    WriteText("a.lvl", "");
    WriteText("B.LVL", "");
    WriteText("c.txt", "");
    TypedArray<DynString> list;
    // LISTFILES packs two counts into one number: the matching files, plus the directories times
    // 65536. Here 2 files ("a.lvl", "B.LVL") and 3 directories (".", ".." and "maps") give 2 + 3 *
    // 65536.
    EXPECT_EQ(LISTFILES("*.lvl", list), 2 + 3 * 65536.0);
    // Directories fill the first three slots and files the rest, so each group is compared as a
    // set.
    ASSERT_EQ(list.dim0, 5);
    std::set<std::string> directories, files;
    for (int k = 0; k < 3; ++k) directories.insert(list.at(k)->cStr());
    for (int k = 3; k < 5; ++k) files.insert(list.at(k)->cStr());
    EXPECT_EQ(directories, (std::set<std::string>{".", "..", "maps"}));
    EXPECT_EQ(files, (std::set<std::string>{"a.lvl", "B.LVL"}));

    // The empty pattern matches no file name, yet all three directories are still listed, so
    // directories are not filtered by the pattern.
    EXPECT_EQ(LISTFILES("", list), 3 * 65536.0);
    EXPECT_EQ(list.dim0, 3);

    DELETEFILE("c.txt");
    // Deleting a name that is not there must return without ending the test.
    DELETEFILE("missing");
    EXPECT_FALSE(Exists("c.txt"));
    EXPECT_TRUE(IsDirectory("maps"));
    EXPECT_FALSE(IsDirectory("a.lvl"));
    EXPECT_FALSE(IsDirectory("missing"));
}

TEST_F(DirectoryTest, CurrentDirOfAnyLength) {
    EXPECT_EQ(std::string(CURRENTDIR_S().cStr()), dir_ + "/");
    std::string deep = dir_;
    // Twelve nested 40-character names make the path 12 * 41 = 492 characters longer than dir_.
    for (int k = 0; k < 12; ++k) {
        const std::string part(40, char('a' + k));
        ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
        deep += "/" + part;
    }
    EXPECT_EQ(std::string(CURRENTDIR_S().cStr()), deep + "/");

    // A working directory that no longer exists cannot be read.
    ASSERT_EQ(rmdir(deep.c_str()), 0);
    EXPECT_EQ(std::string(CURRENTDIR_S().cStr()), "");
    ASSERT_EQ(chdir("/"), 0);
    // The root comes back as "/", without a doubled slash.
    EXPECT_EQ(std::string(CURRENTDIR_S().cStr()), "/");
}

}  // namespace
