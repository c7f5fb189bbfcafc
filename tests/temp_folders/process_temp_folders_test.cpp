// Every test program and fuzz target keeps its temporary folders in a folder
// of its own under TMPDIR; whatever way a process ends, nothing of it is left
// once the next one has started, and a live process's folder stays.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>

#include "sim/process_temp_folders.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"
#include "tests/temp_folders/folder_entries.h"
#include "tests/temp_folders/holder_run.h"

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct Ending {
    const char* name;
    const char* argument;
    int signal;  // 0: it exits
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndedProcess : public testing::TestWithParam<Ending> {};

TEST_P(EndedProcess, LeavesNothingInTmpdirOnceTheNextProgramHasStarted) {
    const Ending& ending = GetParam();
    const TempDir tempFiles("tmpdir");
    // A live process's folder there: this one's.
    const OwnedProcessFolder live(tempFiles.path());
    ASSERT_FALSE(live.path().empty());

    const HolderRun ended = RunHolder(tempFiles.path(), ending.argument);
    if (ending.signal == 0) {
        EXPECT_TRUE(WIFEXITED(ended.status)) << ended.status;
    } else {
        // Through the shell, the signal may come as its exit status.
        EXPECT_TRUE((WIFSIGNALED(ended.status) && WTERMSIG(ended.status) == ending.signal) ||
                    (WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 128 + ending.signal))
            << ended.status;
    }
    // Its device root is in a folder of its own in TMPDIR.
    const std::string prefix = tempFiles.path() + "/vo2v_process_";
    ASSERT_EQ(ended.root.compare(0, prefix.size(), prefix), 0) << ended.root;
    const std::string folder = ended.root.substr(0, ended.root.find('/', prefix.size()));

    const HolderRun next = RunHolder(tempFiles.path(), "exit");
    EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.status;
    EXPECT_NE(next.root, ended.root);
    EXPECT_FALSE(Exists(folder)) << folder;
    EXPECT_EQ(Names(tempFiles.path()), std::set<std::string>{BaseName(live.path())});
    EXPECT_EQ(Names(live.path()), std::set<std::string>{"owner.lock"});
}

INSTANTIATE_TEST_SUITE_P(Endings, EndedProcess,
                         testing::Values(Ending{"Normally", "exit", 0}, Ending{"ThroughUnderscoreExit", "_Exit", 0},
                                         Ending{"BySigterm", "TERM", SIGTERM}, Ending{"BySigkill", "KILL", SIGKILL}),
                         [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

TEST(ProcessTempFolders, AFolderWithoutItsLockIsBeingMadeUnlessItIsOld) {
    const TempDir tempFiles("tmpdir");
    const std::string young = tempFiles / "vo2v_process_1_young0";
    const std::string old = tempFiles / "vo2v_process_1_old000";
    // Not one of these folders: left alone whatever its age.
    const std::string other = tempFiles / "vo2v_root_other0";
    for (const std::string& folder : {young, old, other}) ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    const timeval longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimes(old.c_str(), longAgo), 0);
    ASSERT_EQ(utimes(other.c_str(), longAgo), 0);

    SweepEndedProcessFolders(tempFiles.path());
    EXPECT_TRUE(Exists(young));
    EXPECT_FALSE(Exists(old));
    EXPECT_TRUE(Exists(other));
}

TEST(ProcessTempFolders, RemovalOpensUpLockedFoldersAndLeavesWhatLinksPointAt) {
    const TempDir outside("outside");
    const std::string kept = outside / "kept";
    ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
    const std::string folder = MakeTempFolder("removed");
    ASSERT_FALSE(folder.empty());
    const std::string shut = folder + "/shut";
    ASSERT_EQ(mkdir(shut.c_str(), 0700), 0);
    ASSERT_EQ(symlink(kept.c_str(), (shut + "/link").c_str()), 0);
    ASSERT_EQ(chmod(shut.c_str(), 0), 0);

    EXPECT_TRUE(RemoveFolder(folder));
    EXPECT_FALSE(Exists(folder));
    EXPECT_TRUE(Exists(kept));
}

// An ordinary user removes folders of its own that it may not enter, list
// or write: each is opened up first, through a descriptor of the folder.
TEST(ProcessTempFolders, AnOrdinaryUserRemovesItsOwnShutFolders) {
    const TempDir shared("shared");
    ASSERT_EQ(chmod(shared.path().c_str(), 0777), 0);
    const std::string mine = shared / "mine";
    const OrdinaryUser user;
    if (!user.dropped()) GTEST_SKIP() << "run by the superuser, who may enter any folder";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    for (const mode_t mode : {0000, 0100, 0300, 0500}) {
        const std::string folder = mine + "/mode" + std::to_string(mode);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder + "/inner").c_str(), 0700), 0);
        ASSERT_EQ(close(open((folder + "/inner/file").c_str(), O_WRONLY | O_CREAT, 0600)), 0);
        ASSERT_EQ(chmod((folder + "/inner").c_str(), mode), 0);
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    }
    ASSERT_EQ(chmod(mine.c_str(), 0500), 0);
    EXPECT_TRUE(RemoveFolder(mine));
    EXPECT_FALSE(Exists(mine));
}

// A process folder whose lock is no regular file, as the same user may make
// one by accident: the sweep neither waits on it nor removes the folder.
TEST(ProcessTempFolders, AFolderWhoseLockIsNoRegularFileIsLeftAloneWithoutWaiting) {
    const TempDir tempFiles("tmpdir");
    const TempDir elsewhere("elsewhere");
    const std::string regularLock = elsewhere / "owner.lock";
    ASSERT_EQ(close(open(regularLock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);
    const struct {
        const char* kind;
        std::function<int(const std::string&)> make;
    } kLocks[] = {
        {"fifo", [](const std::string& path) { return mkfifo(path.c_str(), 0600); }},
        {"folder", [](const std::string& path) { return mkdir(path.c_str(), 0700); }},
        {"link", [&](const std::string& path) { return symlink(regularLock.c_str(), path.c_str()); }},
    };
    const timeval longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const auto& lock : kLocks) {
        const std::string folder = tempFiles / (std::string("vo2v_process_1_") + lock.kind);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        ASSERT_EQ(lock.make(folder + "/owner.lock"), 0) << lock.kind;
        ASSERT_EQ(utimes(folder.c_str(), longAgo), 0);
    }
    const std::string fifo = tempFiles / "vo2v_process_1_fifo/owner.lock";

    std::atomic<bool> swept{false};
    std::thread sweep([&] {
        SweepEndedProcessFolders(tempFiles.path());
        swept = true;
    });
    // A sweep that waits for a writer of the FIFO waits for ever: after a
    // generous while it is given one, so that the test can end.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30 * VO2V_TIME_SCALE);
    while (!swept && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool endedAlone = swept;
    while (!swept) {
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    sweep.join();
    EXPECT_TRUE(endedAlone) << "the sweep waited on a FIFO";
    for (const auto& lock : kLocks) {
        EXPECT_TRUE(Exists(tempFiles / (std::string("vo2v_process_1_") + lock.kind + "/owner.lock"))) << lock.kind;
    }
    EXPECT_TRUE(Exists(regularLock));
}

// A test program or fuzz target whose TMPDIR cannot hold its folder names
// TMPDIR and the cause in one line and ends with exit code 2 before it makes
// anything, there or in the folder it was started in.
TEST(ProcessTempFolders, AProgramWhoseTmpdirCannotHoldItsFolderSaysSoAndMakesNothing) {
    const TempDir tempFiles("tmpdir");
    const TempDir start("start");
    const std::string file = tempFiles / "file";
    ASSERT_EQ(close(open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600)), 0);
    const std::string readOnly = tempFiles / "read_only";
    ASSERT_EQ(mkdir(readOnly.c_str(), 0755), 0);
    const struct {
        std::string tmpdir;
        const char* cause;
        const char* program;
        bool mountReadOnly;  // a read-only tmpfs on it, in a mount namespace of the run's own
    } kCases[] = {
        {tempFiles / "missing", "No such file or directory", "temp_folder_holder", false},
        {tempFiles / "missing", "No such file or directory", "temp_folder_worker", false},
        {file, "Not a directory", "temp_folder_holder", false},
        {readOnly, "Read-only file system", "temp_folder_holder", true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.tmpdir + " for " + c.program);
        const std::string command =
            "cd '" + start.path() + "' && " + HolderCommand(c.tmpdir, "exit", "-u VO2V_ROOT", c.program);
        const std::string mount = "unshare --mount sh -c 'mount -t tmpfs -o ro,size=64k none \"$0\" && eval \"$1\"' '" +
                                  c.tmpdir + "' ";
        if (c.mountReadOnly && std::system((mount + "true 2>/dev/null").c_str()) != 0) {
            std::printf("skipped the read-only TMPDIR: no tmpfs can be mounted in a mount namespace here\n");
            continue;
        }
        const HolderRun run = RunHolderCommand(c.mountReadOnly ? mount + "\"" + command + "\"" : command);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 2) << run.status;
        EXPECT_EQ(run.output, "vo2v: TMPDIR is \"" + c.tmpdir +
                                  "\"; it takes a folder the temporary files can be made in (cannot make one in " +
                                  c.tmpdir + ": " + c.cause + ")\n");
        EXPECT_EQ(Names(start.path()), std::set<std::string>{});
        EXPECT_EQ(Names(tempFiles.path()), (std::set<std::string>{"file", "read_only"}));
        EXPECT_EQ(Names(readOnly), std::set<std::string>{});
    }
}

}  // namespace
