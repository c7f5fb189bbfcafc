// How scripts/play runs the built game: in a window where one can be opened,
// otherwise the demo headless, saying why. A stand-in game prints how it was
// started.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/scripts/output_of.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(RunGame, TheDemoPlaysWhereNoWindowCanBeOpenedAndSaysWhy) {
    TempDir folder("vo2v_run_game");
    const std::string game = folder / "game", demo = folder / "demo";
    std::ofstream(game) << "#!/bin/sh\n"
                           "echo \"game: video=$VO2V_VIDEO input=$VO2V_INPUT in $PWD: $*\"\n";
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);
    const std::string demoRun = "game: video=headless input=" VO2V_SOURCE_DIR "/game/demo/demo.input in " +
                                demo + ": -x\n\nThe demo's frames:\n";
    struct Case {
        const char* environment;  // for env(1)
        std::string output;
    };
    // The display named does not exist; over TCP it would be port 65399,
    // beyond the ports the kernel hands out.
    const Case cases[] = {
        {"-u DISPLAY VO2V_VIDEO=window",
         "VO2V_VIDEO=window, but no window can be opened (DISPLAY is not set): playing the demo headless; "
         "frames go to " + demo + "\n" + demoRun},
        {"DISPLAY=:59399 VO2V_VIDEO=window",
         "VO2V_VIDEO=window, but no window can be opened (the display :59399 cannot be reached): "
         "playing the demo headless; frames go to " + demo + "\n" + demoRun},
        {"-u DISPLAY -u VO2V_VIDEO",
         "No display: playing the demo headless; frames go to " + demo + "\n" + demoRun},
        {"-u DISPLAY VO2V_VIDEO=headless",
         "VO2V_VIDEO=headless: playing the demo headless; frames go to " + demo + "\n" + demoRun},
        // A driver the user chose is the game's to try; a value the game does
        // not take is the game's to name.
        {"-u DISPLAY VO2V_VIDEO=window SDL_VIDEODRIVER=dummy", "game: video=window input= in " + folder.path() + ": -x\n"},
        {"-u DISPLAY VO2V_VIDEO=tv", "game: video=tv input= in " + folder.path() + ": -x\n"},
    };
    for (const Case& c : cases) {
        const std::string command = "cd '" + folder.path() + "' && env -u SDL_VIDEODRIVER -u VO2V_INPUT " +
                                    c.environment + " '" VO2V_SOURCE_DIR "/scripts/run_game' '" + game + "' '" +
                                    demo + "' -x 2>&1";
        EXPECT_EQ(OutputOf(command), c.output) << c.environment;
    }
}

// Where the demo would play, a script the player gives plays instead, in the
// folder run_game was started in (a relative script and its captures are
// taken from there), and the game's exit status is run_game's. An empty
// VO2V_INPUT is none.
TEST(RunGame, ThePlayersScriptPlaysHeadlessInPlaceOfTheDemo) {
    TempDir folder("vo2v_run_game");
    const std::string game = folder / "game", demo = folder / "demo";
    std::ofstream(game) << "#!/bin/sh\n"
                           "echo \"game: video=$VO2V_VIDEO input=$VO2V_INPUT in $PWD: $*\"\n"
                           "exit 3\n";
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);
    const std::string captures = "headless; relative captures go to " + folder.path() + "\n";
    const std::string played = "game: video=headless input=rel.input in " + folder.path() + ": -x\n\nexit 3\n";
    struct Case {
        const char* environment;  // for env(1)
        std::string output;
    };
    const Case cases[] = {
        {"-u DISPLAY -u VO2V_VIDEO VO2V_INPUT=rel.input",
         "No display: playing the input script rel.input " + captures + played},
        {"-u VO2V_VIDEO DISPLAY=:59399 VO2V_INPUT=rel.input",
         "The display :59399 cannot be reached: playing the input script rel.input " + captures + played},
        {"-u DISPLAY VO2V_VIDEO=window VO2V_INPUT=rel.input",
         "VO2V_VIDEO=window, but no window can be opened (DISPLAY is not set): playing the input script "
         "rel.input " + captures + played},
        {"-u DISPLAY VO2V_VIDEO=headless VO2V_INPUT=/srv/run.input",
         "VO2V_VIDEO=headless: playing the input script /srv/run.input " + captures +
             "game: video=headless input=/srv/run.input in " + folder.path() + ": -x\n\nexit 3\n"},
        {"-u DISPLAY -u VO2V_VIDEO VO2V_INPUT=",
         "No display: playing the demo headless; frames go to " + demo +
             "\ngame: video=headless input=" VO2V_SOURCE_DIR "/game/demo/demo.input in " + demo + ": -x\nexit 3\n"},
    };
    for (const Case& c : cases) {
        const std::string command = "cd '" + folder.path() + "' && env -u SDL_VIDEODRIVER " + c.environment +
                                    " '" VO2V_SOURCE_DIR "/scripts/run_game' '" + game + "' '" + demo +
                                    "' -x 2>&1; echo \"exit $?\"";
        EXPECT_EQ(OutputOf(command), c.output) << c.environment;
    }
}

// The demo starts in its own folder; a relative VO2V_ROOT still names the one
// in the folder run_game was started in, as it does for a game started there.
TEST(RunGame, ARelativeRootIsTakenFromTheFolderItWasStartedIn) {
    TempDir folder("vo2v_run_game");
    const std::string game = folder / "game", demo = folder / "demo";
    std::ofstream(game) << "#!/bin/sh\n"
                           "echo \"game: root=${VO2V_ROOT-unset} in $PWD\"\n";
    ASSERT_EQ(chmod(game.c_str(), 0755), 0);
    struct Case {
        const char* environment;  // for env(1)
        std::string root;         // as the game is given it
    };
    const Case cases[] = {
        {"VO2V_ROOT=card", folder / "card"},
        {"VO2V_ROOT=/srv/card", "/srv/card"},
        // Empty is the default, and stays empty.
        {"VO2V_ROOT=", ""},
        {"-u VO2V_ROOT", "unset"},
    };
    for (const Case& c : cases) {
        const std::string command = "cd '" + folder.path() + "' && env -u SDL_VIDEODRIVER -u DISPLAY " + c.environment +
                                    " VO2V_VIDEO=headless '" VO2V_SOURCE_DIR "/scripts/run_game' '" + game + "' '" +
                                    demo + "' 2>&1";
        EXPECT_EQ(OutputOf(command), "VO2V_VIDEO=headless: playing the demo headless; frames go to " + demo +
                                         "\ngame: root=" + c.root + " in " + demo + "\n\nThe demo's frames:\n")
            << c.environment;
    }
}

}  // namespace
