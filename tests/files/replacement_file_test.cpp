#include "files/replacement_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/device_flush.h"
#include "tests/files/scratch_dir.h"
#include "tests/support/ordinary_user.h"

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
    EXPECT_EQ(nowhere.cause(), "No such file or directory");

    // No name at all is no file, not a link that goes round.
    ReplacementFile unnamed("");
    EXPECT_TRUE(unnamed.failed());
    EXPECT_EQ(unnamed.cause(), "No such file or directory");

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

// What was flushed to the device, in order: the inode of each file and
// folder. A folder's flush fails with `FolderFlushError` unless it is 0.
std::vector<ino_t> Flushed;
int FolderFlushError = 0;

int RecordFlush(int descriptor) {
    struct stat status;
    if (::fstat(descriptor, &status) != 0) return -1;
    Flushed.push_back(status.st_ino);
    if (S_ISDIR(status.st_mode) && FolderFlushError != 0) {
        errno = FolderFlushError;
        return -1;
    }
    return ::fsync(descriptor);
}

ino_t Inode(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The new file is flushed before the rename and its folder after it, so that
// a power-off finds the new file under the target's name. A folder that
// cannot be flushed is named; the file is whole either way.
TEST_F(ReplacementFileTest, TheFolderIsFlushedAfterTheRename) {
    ASSERT_EQ(::mkdir("card", 0755), 0);
    WriteText("card/save.dat", "old");
    Flushed.clear();
    FolderFlushError = 0;
    SetFlushCallForTests(RecordFlush);
    {
        ReplacementFile file("card/save.dat");
        file.write("new", 3);
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(Flushed, (std::vector<ino_t>{Inode("card/save.dat"), Inode("card")}));

    FolderFlushError = EIO;
    testing::internal::CaptureStderr();
    ReplacementFile file("card/save.dat");
    file.write("newer", 5);
    EXPECT_TRUE(file.commit());
    const std::string errors = testing::internal::GetCapturedStderr();
    SetFlushCallForTests();
    EXPECT_FALSE(file.failed());
    EXPECT_EQ(ReadText("card/save.dat"), "newer");
    EXPECT_THAT(errors, testing::EndsWith(": card/save.dat: written, but its folder could not be flushed to the card: "
                                          "Input/output error; a power-off now may bring back the old file\n"));
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// Where the folder refuses the new file or the rename, or the new file cannot
// be given the old one's owner, a file that a write in place may write is
// written in place: the same file, its owner and permissions kept, longer or
// shorter than before, nothing left beside it. As the superuser, a file is
// replaced and keeps its owner and group.
TEST_F(ReplacementFileTest, WritesInPlaceWhereTheFolderOrTheOwnerRefusesANewFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
    const uid_t kSuperuser = 0, kUser = OrdinaryUser::kNobody, kOther = 65533;
    const struct Case {
        const char* folder;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        mode_t fileMode;
        uid_t writer;
        bool inPlace;
    } kCases[] = {
        // A file everyone may write in a folder only its owner may.
        {"system", 0755, kSuperuser, kSuperuser, 0666, kUser, true},
        // The folder owner's file in a shared folder.
        {"shared", 01777, kOther, kOther, 0666, kUser, true},
        // Another user's file the user may write, in a folder anyone may.
        {"open", 0777, kSuperuser, kOther, 0646, kUser, true},
        // The user's own file: replaced.
        {"own", 0777, kSuperuser, kUser, 0640, kUser, false},
        // The superuser gives the new file the old one's owner and group.
        {"home", 0755, kOther, kOther, 0640, kSuperuser, false},
    };
    ASSERT_EQ(::chmod(".", 0755), 0);
    for (const Case& c : kCases) {
        ASSERT_EQ(::mkdir(c.folder, 0700), 0);
        ASSERT_EQ(::chmod(c.folder, c.folderMode), 0);
        ASSERT_EQ(::chown(c.folder, c.folderOwner, c.folderOwner), 0);
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.folder);
        const std::string target = std::string(c.folder) + "/save.dat";
        for (const std::string& contents : {std::string("a longer copy than the old"), std::string("short")}) {
            WriteText(target, "the old copy");
            ASSERT_EQ(::chmod(target.c_str(), c.fileMode), 0);
            ASSERT_EQ(::chown(target.c_str(), c.fileOwner, c.fileOwner), 0);
            const ino_t before = Inode(target);
            const std::set<std::string> names = Entries(c.folder);
            {
                std::optional<OrdinaryUser> user;
                if (c.writer == kUser) {
                    ASSERT_TRUE(user.emplace().dropped());
                }
                ReplacementFile file(target);
                file.write(contents.data(), contents.size());
                EXPECT_TRUE(file.commit()) << file.cause();
            }
            EXPECT_EQ(ReadText(target), contents);
            EXPECT_EQ(Inode(target) == before, c.inPlace);
            struct stat status;
            ASSERT_EQ(::stat(target.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, c.fileOwner);
            EXPECT_EQ(status.st_gid, c.fileOwner);
            EXPECT_EQ(status.st_mode & 07777, c.fileMode);
            EXPECT_EQ(Entries(c.folder), names);
        }
    }
}

// Sets or clears a folder's append-only flag, under which new entries may be
// made but none renamed over or removed. False where the file system keeps
// no such flag or the user may not set it.
bool SetAppendOnly(const char* folder, bool on) {
    const int descriptor = ::open(folder, O_RDONLY | O_DIRECTORY);
    int flags = 0;
    bool done = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
    done = done && ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    if (descriptor >= 0) ::close(descriptor);
    return done;
}

// A folder that takes the new file but refuses the rename: the file is
// written in place from the new file, which stays, as nothing may be removed
// from such a folder.
TEST_F(ReplacementFileTest, AFolderThatRefusesTheRenameIsWrittenInPlace) {
    ASSERT_EQ(::mkdir("kept", 0755), 0);
    WriteText("kept/save.dat", "the old copy");
    const ino_t before = Inode("kept/save.dat");
    if (!SetAppendOnly("kept", true)) GTEST_SKIP() << "no append-only folders here";
    ReplacementFile file("kept/save.dat");
    file.write("new", 3);
    const bool committed = file.commit();
    const std::string text = ReadText("kept/save.dat");
    const ino_t after = Inode("kept/save.dat");
    ASSERT_TRUE(SetAppendOnly("kept", false));
    EXPECT_TRUE(committed) << file.cause();
    EXPECT_EQ(text, "new");
    EXPECT_EQ(after, before);
}

}  // namespace
