// scripts/play: what it builds, and how it starts the game. The script runs
// in a stand-in repository whose cmake and dpkg-query only note how they
// were called, with a stand-in game that prints how it was started.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/scripts/output_of.h"
#include "tests/scripts/stand_in_program.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stand-in repository `top` in the folder, with scripts/play, its tools
// (cmake and dpkg-query, on the PATH from `tools`) and the game `game` runs;
// the folder `start` to start scripts/play in.
void MakeStandInRepository(const TempDir& folder, const std::string& game) {
    const std::string top = folder / "top", tools = folder / "tools", start = folder / "start";
    ASSERT_EQ(std::system(("mkdir -p '" + top + "/scripts' '" + top + "/build/bin' '" + tools + "' '" + start +
                           "' && cp '" VO2V_SOURCE_DIR "/scripts/play' '" VO2V_SOURCE_DIR
                           "/scripts/setup.sh' '" VO2V_SOURCE_DIR "/scripts/run_game' '" + top + "/scripts/'")
                              .c_str()),
              0);
    std::ofstream(top + "/scripts/deps.txt") << "a-package\n";
    WriteProgram(tools + "/dpkg-query", "printf 'install ok installed'\n");
    WriteProgram(tools + "/cmake", "echo \"$*\" >> '" + folder.path() + "/cmake.log'\n");
    WriteProgram(top + "/build/bin/vo2v7k", game);
}

TEST(Play, BuildsTheGameTargetAndTakesARelativeRootFromTheFolderItWasStartedIn) {
    TempDir folder("vo2v_play");
    const std::string top = folder / "top", tools = folder / "tools", start = folder / "start";
    MakeStandInRepository(folder, "echo \"game: root=$VO2V_ROOT in $PWD\"\n");

    struct Case {
        const char* environment;  // for env(1)
        std::string output;
    };
    const std::string demo = top + "/build/demo";
    const Case cases[] = {
        {"VO2V_VIDEO=headless VO2V_ROOT=card",
         "VO2V_VIDEO=headless: playing the demo headless; frames go to " + demo + "\ngame: root=" + start +
             "/card in " + demo + "\n\nThe demo's frames:\n"},
        // A window, as SDL's driver is named: the game starts where the script did.
        {"VO2V_VIDEO=window SDL_VIDEODRIVER=dummy VO2V_ROOT=card", "game: root=" + start + "/card in " + start + "\n"},
        {"VO2V_VIDEO=headless VO2V_ROOT=/srv/card",
         "VO2V_VIDEO=headless: playing the demo headless; frames go to " + demo + "\ngame: root=/srv/card in " +
             demo + "\n\nThe demo's frames:\n"},
    };
    for (const Case& c : cases) {
        std::remove((folder / "cmake.log").c_str());
        const std::string command = "cd '" + start + "' && env -u SDL_VIDEODRIVER -u DISPLAY PATH='" + tools +
                                    "':\"$PATH\" VO2V_JOBS=2 " + c.environment + " '" + top + "/scripts/play' 2>&1";
        EXPECT_EQ(OutputOf(command), c.output) << c.environment;
        // Configured as scripts/test configures it, so that the two share the
        // folder; only the game and its data built.
        EXPECT_EQ(Contents(folder / "cmake.log"),
                  "-S " + top + " -B build\n--build build -j 2 --target game_and_data\n")
            << c.environment;
    }
}

// Without a display, the player's own input script plays headless in place of
// the demo: a relative one from the folder scripts/play was started in, its
// captures there. The game is the simulated hand-held's probe, which runs
// frames until its script ends it.
TEST(Play, WithoutADisplayThePlayersScriptPlaysFromTheFolderItWasStartedIn) {
    TempDir folder("vo2v_play");
    const std::string top = folder / "top", tools = folder / "tools", start = folder / "start";
    MakeStandInRepository(folder, "exec " VO2V_LAUNCH "'" VO2V_BIN_DIR "/sim_script_probe'\n");
    std::ofstream(start + "/rel.input") << "100 capture shot.png\n200 exit\n";

    const std::string command = "cd '" + start + "' && env -u SDL_VIDEODRIVER -u DISPLAY -u VO2V_VIDEO PATH='" +
                                tools + "':\"$PATH\" VO2V_JOBS=2 VO2V_INPUT=rel.input '" + top +
                                "/scripts/play' 2>&1; echo \"exit $?\"";
    EXPECT_EQ(OutputOf(command), "No display: playing the input script rel.input headless; relative captures go to " +
                                     start + "\n\nexit 0\n");
    struct stat capture;
    EXPECT_EQ(stat((start + "/shot.png").c_str(), &capture), 0) << "no capture in " << start;
    EXPECT_NE(stat((top + "/build/demo").c_str(), &capture), 0) << "the demo's folder was made";
}

// What the build folder's make would run to build the game target from
// nothing (a dry run, which changes nothing): the game, its data and the
// tools that make them, and no test program, benchmark or other tool.
TEST(Play, TheGameTargetBuildsTheGameAndItsDataAndNothingElse) {
    if (std::string(VO2V_GENERATOR) != "Unix Makefiles")
        GTEST_SKIP() << "reads the commands of a Makefile build, not of " VO2V_GENERATOR;
    const std::string commands = OutputOf("cd '" VO2V_BUILD_DIR "' && env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS '" VO2V_MAKE_PROGRAM
                                          "' -n -B game_and_data 2>&1");

    // Each target linked, by the folder of its link commands.
    std::set<std::string> programs;
    const std::string marker = "CMakeFiles/", linkScript = ".dir/link.txt";
    for (size_t at = commands.find(linkScript); at != std::string::npos; at = commands.find(linkScript, at + 1)) {
        const size_t from = commands.rfind(marker, at) + marker.size();
        const std::string name = commands.substr(from, at - from);
        // The runtime's, the game's and the content's libraries are all vo2v<part>.
        if (name.rfind("vo2v", 0) != 0 || name == "vo2v7k") programs.insert(name);
    }
    EXPECT_EQ(programs, (std::set<std::string>{"vo2v7k", "make_font", "make_levels", "make_pictures",
                                               "make_high_scores", "bnxpack"}))
        << commands;
    // Every data file made, and the play folder's high-score table.
    for (const char* step : {"bin/make_font ", "bin/make_levels ", "bin/make_pictures ", "bin/make_high_scores ",
                             "bin/bnxpack ", "/tools/first_score_table.cmake"})
        EXPECT_NE(commands.find(step), std::string::npos) << step << "\n" << commands;
}

}  // namespace
