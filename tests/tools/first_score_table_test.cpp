// The build gives the play folder the default score table only where it has
// none: a table a game has written there is the player's, and a rebuild
// (after a change to the table's tool, say) leaves it as it is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The build's step over `folder`, as the build runs it over build/bin.
int RunTheBuildsStep(const TempDir& folder) {
    const std::string command = "'" VO2V_CMAKE "' -DDEFAULT_TABLE='" VO2V_AS_BUILT_DIR "/7k_pa.lvl' -DTABLE='" +
                                (folder / "7k_pa.lvl") + "' -P '" VO2V_SOURCE_DIR
                                "/tools/first_score_table.cmake' > '" + (folder / "out.txt") + "'";
    return std::system(command.c_str());
}

TEST(FirstScoreTable, MadeWhereMissingAndThePlayersKeptByteForByte) {
    const std::string built = ReadFile(VO2V_AS_BUILT_DIR "/7k_pa.lvl");
    ASSERT_FALSE(built.empty());
    struct Case {
        const char* what;
        bool playersTable;
        std::string before;  // the player's table, when there is one
    };
    const Case cases[] = {
        {"no table yet", false, ""},
        {"a table a game wrote", true, built.substr(0, built.size() - 1) + "!"},
        {"an empty table", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder("vo2v_first_table");
        if (c.playersTable) std::ofstream(folder / "7k_pa.lvl", std::ios::binary) << c.before;
        ASSERT_EQ(RunTheBuildsStep(folder), 0);
        EXPECT_EQ(ReadFile(folder / "7k_pa.lvl"), c.playersTable ? c.before : built);
        // Nothing left beside it.
        EXPECT_NE(access((folder / "7k_pa.lvl.new").c_str(), F_OK), 0);
        // The step runs at every build; it speaks only when it makes the table.
        EXPECT_EQ(ReadFile(folder / "out.txt").empty(), c.playersTable);
    }
}

}  // namespace
