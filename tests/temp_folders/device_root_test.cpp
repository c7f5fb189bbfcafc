// The device root each test program and fuzz target runs with: one it made
// in its own temporary folder, or one its owner keeps alive. A root the user
// gives is kept; a test program's children keep the root it made (it waits
// for them); a fuzz target's, as libFuzzer's -jobs and -fork workers are,
// make their own, since they may outlive the process that started them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/temp_folders/folder_entries.h"
#include "tests/temp_folders/holder_run.h"

namespace {

// The process folder in `tempFiles` that `root` is in; empty when it is in
// none.
std::string ProcessFolderOf(const std::string& tempFiles, const std::string& root) {
    const std::string prefix = tempFiles + "/vo2v_process_";
    if (root.compare(0, prefix.size(), prefix) != 0) return "";
    return root.substr(0, root.find('/', prefix.size()));
}

struct Inherited {
    const char* name;
    const char* program;
    bool automatic;  // VO2V_ROOT as its parent made it, not as a user gave it
    bool kept;
};

void PrintTo(const Inherited& inherited, std::ostream* out) { *out << inherited.name; }

class InheritedRoot : public testing::TestWithParam<Inherited> {};

TEST_P(InheritedRoot, IsKeptUnlessAFuzzTargetInheritsOneItsParentMade) {
    const Inherited& inherited = GetParam();
    const TempDir tempFiles("tmpdir");
    const TempDir given("given");
    const std::string environment =
        (inherited.automatic ? "VO2V_AUTOMATIC_ROOT='" + given.path() + "'" : std::string("-u VO2V_AUTOMATIC_ROOT")) +
        " VO2V_ROOT='" + given.path() + "'";
    const HolderRun run = RunHolder(tempFiles.path(), "exit", environment, inherited.program);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    if (inherited.kept) {
        EXPECT_EQ(run.root, given.path());
    } else {
        EXPECT_NE(ProcessFolderOf(tempFiles.path(), run.root), "") << run.root;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, InheritedRoot,
    testing::Values(Inherited{"TestProgramGivenOne", "temp_folder_holder", false, true},
                    Inherited{"TestProgramStartedByATestProgram", "temp_folder_holder", true, true},
                    Inherited{"FuzzTargetGivenOne", "temp_folder_worker", false, true},
                    Inherited{"FuzzTargetStartedByAFuzzTarget", "temp_folder_worker", true, false}),
    [](const testing::TestParamInfo<Inherited>& info) { return std::string(info.param.name); });

// libFuzzer -jobs=2 ended by a TERM to its own process: its workers go on,
// and the next program's start leaves their roots alone.
TEST(DeviceRoot, AWorkerWhoseParentEndedKeepsItsRootWhenTheNextProgramStarts) {
    const TempDir tempFiles("tmpdir");
    const HolderRun parent = RunHolder(tempFiles.path(), "_Exit", "-u VO2V_ROOT", "temp_folder_worker");
    ASSERT_NE(ProcessFolderOf(tempFiles.path(), parent.root), "") << parent.root;
    // The workers start with the parent's settings.
    const std::string inherited = "VO2V_ROOT='" + parent.root + "' VO2V_AUTOMATIC_ROOT='" + parent.root + "'";
    LiveHolder first(tempFiles.path(), inherited, "temp_folder_worker");
    LiveHolder second(tempFiles.path(), inherited, "temp_folder_worker");

    const HolderRun next = RunHolder(tempFiles.path(), "exit");
    EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.output;
    EXPECT_FALSE(Exists(ProcessFolderOf(tempFiles.path(), parent.root)));
    for (LiveHolder* worker : {&first, &second}) {
        EXPECT_TRUE(worker->running());
        EXPECT_NE(ProcessFolderOf(tempFiles.path(), worker->root()), "") << worker->root();
        EXPECT_TRUE(Exists(worker->root())) << worker->root();
    }
    EXPECT_NE(first.root(), second.root());
    for (LiveHolder* worker : {&first, &second}) {
        const int status = worker->end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Each removed its folder as it ended.
    EXPECT_EQ(Names(tempFiles.path()), std::set<std::string>{});
}

}  // namespace
