// The removal of a process folder run by the superuser changes nothing
// outside it, while another user swaps folders in it for links to a file
// outside, as fast as the user can.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "sim/process_temp_folders.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"
#include "tests/temp_folders/folder_entries.h"

namespace {

// Folders of mode 0500 and links to the file outside, side by side, in a
// folder every user may write (as the tests make them).
const int kPairs = 32;
// The race is run for this long, or this many removals, whichever comes
// first: the verdict is the same however many rounds run.
const auto kRaceTime = std::chrono::seconds(2);
const int kMostRounds = 5000;

std::string Folder(const std::string& shared, int i) { return shared + "/folder" + std::to_string(i); }
std::string Link(const std::string& shared, int i) { return shared + "/link" + std::to_string(i); }

// A child process that, as nobody, swaps each folder for its link and back
// without end; killed when the object goes.
class Swapper {
public:
    explicit Swapper(const std::string& shared) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (setgroups(0, nullptr) != 0 || setgid(OrdinaryUser::kNobody) != 0 ||
            setuid(OrdinaryUser::kNobody) != 0) {
            _exit(3);
        }
        std::string folders[kPairs], links[kPairs];
        for (int i = 0; i < kPairs; ++i) {
            folders[i] = Folder(shared, i);
            links[i] = Link(shared, i);
        }
        for (;;) {
            for (int i = 0; i < kPairs; ++i) {
                renameat2(AT_FDCWD, folders[i].c_str(), AT_FDCWD, links[i].c_str(), RENAME_EXCHANGE);
            }
        }
    }
    ~Swapper() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    // Whether it still swaps (it ends at once where it cannot become nobody).
    bool swapping() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

TEST(ProcessFolderRemoval, ChangesNothingOutsideWhileAnotherUserSwapsFoldersForLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser can act as another user";
    const TempDir tempFiles("tmpdir");
    const TempDir outside("outside");
    const std::string target = outside / "passwd";
    ASSERT_EQ(close(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)), 0);
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    // Nobody may pass through to the folder every user may write.
    ASSERT_EQ(chmod(tempFiles.path().c_str(), 0711), 0);
    const std::string process = tempFiles / "vo2v_process_1_race00";
    const std::string shared = process + "/open";

    const Swapper swapper(shared);
    const auto start = std::chrono::steady_clock::now();
    int rounds = 0;
    for (; rounds < kMostRounds && std::chrono::steady_clock::now() - start < kRaceTime; ++rounds) {
        // A process folder of a process that is gone: its lock is free.
        ASSERT_EQ(mkdir(process.c_str(), 0711), 0);
        ASSERT_EQ(close(open((process + "/owner.lock").c_str(), O_WRONLY | O_CREAT, 0600)), 0);
        ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
        ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
        for (int i = 0; i < kPairs; ++i) {
            ASSERT_EQ(mkdir(Folder(shared, i).c_str(), 0500), 0);
            ASSERT_EQ(symlink(target.c_str(), Link(shared, i).c_str()), 0);
        }
        SweepEndedProcessFolders(tempFiles.path());
        // What stays of a removal that met a swap goes in the next one.
        for (int again = 0; again < 100 && Exists(process); ++again) RemoveFolder(process);
        ASSERT_FALSE(Exists(process)) << "round " << rounds;

        struct stat status;
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        ASSERT_EQ(status.st_mode & 07777, 0644u) << "changed in round " << rounds;
        ASSERT_EQ(status.st_uid, 0u);
    }
    EXPECT_TRUE(swapper.swapping()) << "the other user's swaps did not run";
    std::printf("%d removals while another user swapped\n", rounds);
}

}  // namespace
