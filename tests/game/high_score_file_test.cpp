// The score table's file is saved as the runtime replaces any file it writes
// whole: through a symbolic link, keeping the table's permissions; a table
// the player may not write stays as it was, and the save then fails as on a
// locked card.
#include "game/game_high_scores.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "files/device_flush.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "tests/files/scratch_dir.h"
#include "tests/game/game_run.h"
#include "tests/support/ordinary_user.h"

namespace {

using game_run::Record;
using testing::HasSubstr;

const std::string kDefaultTable =
    Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315) + Record(1, "Brema.....", 290);

class HighScoreFile : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        HighScores.dim(3);
    }
};

std::string Here() {
    char path[4096];
    return ::getcwd(path, sizeof path) != nullptr ? path : "";
}

mode_t Permissions(const char* name) {
    struct stat status;
    return ::stat(name, &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(HighScoreFile, ASaveWritesThroughALinkAndKeepsThePermissions) {
    // A table kept elsewhere, linked to from the game's folder.
    ASSERT_EQ(::mkdir("card", 0755), 0);
    WriteText("card/scores.lvl", "an older table");
    ASSERT_EQ(::chmod("card/scores.lvl", 0600), 0);
    ASSERT_EQ(::symlink("card/scores.lvl", "7k_pa.lvl"), 0);
    const std::set<std::string> here = Entries(), there = Entries("card");
    WriteDefaultHighScores();
    char link[64] = {};
    EXPECT_EQ(::readlink("7k_pa.lvl", link, sizeof link - 1), 15) << "no longer a link";
    EXPECT_STREQ(link, "card/scores.lvl");
    EXPECT_EQ(ReadText("card/scores.lvl"), kDefaultTable);
    EXPECT_EQ(Permissions("card/scores.lvl"), 0600u);
    EXPECT_EQ(Entries(), here);
    EXPECT_EQ(Entries("card"), there);

    // A private table in the folder itself stays private.
    ASSERT_EQ(::unlink("7k_pa.lvl"), 0);
    WriteText("7k_pa.lvl", kDefaultTable);
    ASSERT_EQ(::chmod("7k_pa.lvl", 0600), 0);
    LoadHighScores();
    Element(HighScores, 2).score = 7;
    SaveHighScores();
    EXPECT_EQ(ReadText("7k_pa.lvl"),
              Record(1, "Tavik.....", 350) + Record(1, "Oryn......", 315) + Record(1, "Brema.....", 7));
    EXPECT_EQ(Permissions("7k_pa.lvl"), 0600u);
}

// A table the player may not write, in a folder the player may: a game that
// won no place says so in one line and goes on; one that won a place ends
// with the file error and the cause. The table stays as it was.
TEST_F(HighScoreFile, ATableThePlayerMayNotWriteIsKept) {
    WriteText("7k_pa.lvl", kDefaultTable);
    ASSERT_EQ(::chmod("7k_pa.lvl", 0444), 0);
    ASSERT_EQ(::chmod(".", 0777), 0);
    const std::set<std::string> names = Entries();
    const OrdinaryUser player;
    if (!player.dropped()) GTEST_SKIP() << "runs as the superuser, who may write any file, and cannot act as another";

    Score = 0;
    testing::internal::CaptureStderr();
    CheckHighScore();
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_THAT(warning, testing::EndsWith("7k_pa.lvl: cannot write the table back: Permission denied; it stays as "
                                           "it was\n"));
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    EXPECT_EXIT(SaveHighScores(), testing::ExitedWithCode(3), "while writing 7k_pa.lvl: Permission denied");
    EXPECT_EQ(ReadText("7k_pa.lvl"), kDefaultTable);
    EXPECT_EQ(Permissions("7k_pa.lvl"), 0444u);
    EXPECT_EQ(Entries(), names);
}

// The table is saved wherever a write in place would have saved it, and
// keeps its owner, group and permissions: a table everyone may write in a
// system folder, or the folder owner's in a shared folder, is written in
// place by the player; the superuser saves another user's table, and one
// that is read-only (as a write in place by the superuser would).
TEST_F(HighScoreFile, ATableIsSavedWhereAWriteInPlaceSavesIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    const uid_t kSuperuser = 0, kOther = 65533;
    const struct Case {
        const char* folder;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t tableOwner;
        mode_t tableMode;
        bool asPlayer;
    } kCases[] = {
        {"system", 0755, kSuperuser, kSuperuser, 0666, true},
        {"shared", 01777, kOther, kOther, 0666, true},
        {"home", 0755, kOther, kOther, 0644, false},
        {"locked", 0755, kSuperuser, kOther, 0444, false},
    };
    ASSERT_EQ(::chmod(".", 0755), 0);
    const std::string top = Here();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(::mkdir(c.folder, 0700), 0);
        ASSERT_EQ(::chmod(c.folder, c.folderMode), 0);
        ASSERT_EQ(::chown(c.folder, c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chdir(c.folder), 0);
        WriteText("7k_pa.lvl", "an older table");
        ASSERT_EQ(::chmod("7k_pa.lvl", c.tableMode), 0);
        ASSERT_EQ(::chown("7k_pa.lvl", c.tableOwner, c.tableOwner), 0);
        const std::set<std::string> names = Entries();
        {
            std::optional<OrdinaryUser> player;
            if (c.asPlayer) {
                ASSERT_TRUE(player.emplace().dropped());
            }
            WriteDefaultHighScores();
        }
        EXPECT_EQ(ReadText("7k_pa.lvl"), kDefaultTable);
        struct stat status;
        ASSERT_EQ(::stat("7k_pa.lvl", &status), 0);
        EXPECT_EQ(status.st_uid, c.tableOwner);
        EXPECT_EQ(status.st_gid, c.tableOwner);
        EXPECT_EQ(status.st_mode & 07777, c.tableMode);
        EXPECT_EQ(Entries(), names);
        ASSERT_EQ(::chdir(top.c_str()), 0);
    }
}

int FailingFlush(int) {
    errno = EIO;
    return -1;
}

// A place won whose save in place breaks once the table's bytes are written
// (the card gives way at the flush): the program ends with the file error,
// and its line says the table is left written in part.
TEST_F(HighScoreFile, ATableLeftWrittenInPartIsNamedSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    ASSERT_EQ(::chmod(".", 0755), 0);
    WriteText("7k_pa.lvl", kDefaultTable);
    ASSERT_EQ(::chmod("7k_pa.lvl", 0666), 0);
    const OrdinaryUser player;
    ASSERT_TRUE(player.dropped());
    Score = 1000;
    LoadHighScores();
    Element(HighScores, 0).score = Score;
    SetFlushCallForTests(FailingFlush);
    EXPECT_EXIT(SaveHighScores(), testing::ExitedWithCode(3),
                "runtime error 3 \\(file read, write or open failed\\) while writing 7k_pa.lvl: Input/output error; it "
                "is left written in part\n");
    SetFlushCallForTests();
}

}  // namespace
