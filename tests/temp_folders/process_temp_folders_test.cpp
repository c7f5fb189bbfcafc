// Every test program and fuzz target keeps its temporary folders in a folder
// of its own under TMPDIR; whatever way a process ends, nothing of it is left
// once the next one has started, and a live process's folder stays.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <set>
#include <string>

#include "sim/process_temp_folders.h"
#include "tests/support/temp_dir.h"

namespace {

struct HolderRun {
    std::string root;  // its device root, as it printed it
    int status = -1;   // as pclose gives it
};

// Runs tests/temp_folder_holder with TMPDIR set to `tempFiles`, ending as
// `ending` says.
HolderRun RunHolder(const std::string& tempFiles, const std::string& ending) {
    const std::string command = "env -u VO2V_ROOT TMPDIR='" + tempFiles + "' " VO2V_LAUNCH "'" VO2V_BIN_DIR
                                "/temp_folder_holder' " +
                                ending;
    HolderRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char line[4096];
    if (std::fgets(line, sizeof line, out) != nullptr) run.root = line;
    while (std::fgets(line, sizeof line, out) != nullptr) {
    }
    run.status = pclose(out);
    if (!run.root.empty() && run.root.back() == '\n') run.root.pop_back();
    return run;
}

bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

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

}  // namespace
