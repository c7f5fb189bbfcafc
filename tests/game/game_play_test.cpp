// The game played headless from input scripts: what the captured frames show
// and what the game leaves in its files.
#include <gtest/gtest.h>

#include "tests/game/game_run.h"

namespace {

using game_run::GamePicture;
using game_run::GameRun;
using game_run::Match;
using game_run::ShowsText;

constexpr uint32_t kHudColour = 0x00CCFF;

bool HudShows(const game_run::Picture& frame, const std::string& score, const std::string& lives,
              const std::string& level) {
    return ShowsText(frame, "Score " + score, 2, 225, 2, 2, kHudColour) &&
           ShowsText(frame, "Live " + lives, 212, 232, 1, 1, kHudColour) &&
           ShowsText(frame, "Level " + level, 260, 232, 1, 1, kHudColour);
}

TEST(GamePlay, StartUpMenuEntriesAndQuit) {
    GameRun game;
    const std::string table = game_run::ReadFile(game.dir() / "7k_pa.lvl");
    // No exit in the script: only the menu's quit entry ends this run.
    ASSERT_EQ(game.run("startup_menu.input", 60), 0) << game.output();

    EXPECT_EQ(Match(game.frame("splash.png"), GamePicture("7k_initscr.png"), 0, 0), 1.0);
    EXPECT_GT(Match(game.frame("title.png"), GamePicture("7k_primascr.png"), 0, 0), 0.9);

    const auto menu = GamePicture("7k_menuscr.png");
    const auto cursor = GamePicture("7k_numeri01.png");
    const struct {
        const char* capture;
        int entry;
    } menus[] = {{"menu_start.png", 0}, {"menu_quit.png", 3}, {"menu_wrapped.png", 0}};
    for (const auto& m : menus) {
        const auto frame = game.frame(m.capture);
        EXPECT_GT(Match(frame, menu, 0, 0), 0.8) << m.capture;
        EXPECT_GT(Match(frame, cursor, 60, 60 * m.entry), 0.8) << m.capture;
        for (int other = 0; other < 4; ++other) {
            if (other != m.entry) {
                EXPECT_LT(Match(frame, cursor, 60, 60 * other), 0.5) << m.capture;
            }
        }
    }

    const auto story = game.frame("story.png");
    EXPECT_TRUE(ShowsText(story, "Pomwick grows apples.", 25, 50, 1, 2, 0x00FFFF));
    EXPECT_TRUE(ShowsText(story, "The door will lead TO a new level .....", 25, 170, 1, 2, 0x00FFFF));

    const auto scores = game.frame("scores.png");
    EXPECT_TRUE(ShowsText(scores, "1 Tavik..... - 00350", 30, 110, 2, 2, 0x0000FF));
    EXPECT_TRUE(ShowsText(scores, "3 Brema..... - 00290", 30, 190, 2, 2, 0x0000FF));

    EXPECT_NE(game.output().find("exit"), std::string::npos);
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl"), table);
}

TEST(GamePlay, LevelOnePlayedToTheDoor) {
    GameRun game;
    ASSERT_EQ(game.run("level1_to_door.input"), 0) << game.output();

    const auto atDoor = game.frame("hud_door.png");
    // Five apples and the key: 5 * 5 + 15.
    EXPECT_TRUE(HudShows(atDoor, "40", "3", "0"));
    const auto tiles = GamePicture("7k_tiles.png");
    EXPECT_GT(Match(atDoor, tiles, 264, 0, 5 * 24, 0, 24, 24), 0.8) << "the open door";

    const auto next = game.frame("next2.png");
    EXPECT_GT(Match(next, GamePicture("7k_level.png"), 30, 100), 0.95);
    EXPECT_GT(Match(next, GamePicture("7k_numeri02.png"), 200, 55, 85, 0, 85, 85), 0.95) << "the number 2";
}

TEST(GamePlay, DeathsByWormsEndTheGame) {
    GameRun game;
    const std::string table = game_run::ReadFile(game.dir() / "7k_pa.lvl");
    const auto files = game_run::DataFileNames(game.dir());
    ASSERT_EQ(game.run("deaths_game_over.input"), 0) << game.output();

    EXPECT_TRUE(HudShows(game.frame("dying.png"), "5", "3", "0"));
    // The level starts again with the score kept and a life less.
    EXPECT_TRUE(HudShows(game.frame("restarted.png"), "5", "2", "0"));
    const auto over = GamePicture("7k_gameover.png");
    EXPECT_EQ(Match(game.frame("game_over.png"), over, 0, 33), 1.0);
    EXPECT_GT(Match(game.frame("menu_again.png"), GamePicture("7k_menuscr.png"), 0, 0), 0.8);
    // Five points enter no table: the file is written back as it was.
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl"), table);
    EXPECT_EQ(game_run::DataFileNames(game.dir()), files);
}

TEST(GamePlay, PauseMenuResumesAndQuits) {
    GameRun game;
    ASSERT_EQ(game.run("pause_resume_quit.input"), 0) << game.output();

    const auto panel = GamePicture("7k_pausa.png");
    const auto resume = game.frame("pause_resume.png");
    EXPECT_GT(Match(resume, panel, 40, 20), 0.5);
    EXPECT_TRUE(ShowsText(resume, "> RESUME GAME <", 50, 120, 2, 2, 0x0000FF));
    EXPECT_TRUE(ShowsText(resume, "   Quit game   ", 50, 140, 2, 2, kHudColour));

    // Back in the game: the pause panel is gone and the hero walked on.
    const auto resumed = game.frame("resumed.png");
    EXPECT_LT(Match(resumed, panel, 40, 20), 0.5);
    EXPECT_TRUE(HudShows(resumed, "0", "3", "0"));

    const auto quit = game.frame("pause_quit.png");
    EXPECT_TRUE(ShowsText(quit, "  Resume game  ", 50, 120, 2, 2, kHudColour));
    EXPECT_TRUE(ShowsText(quit, ">  QUIT GAME  <", 50, 140, 2, 2, 0x0000FF));

    EXPECT_EQ(Match(game.frame("quit_game_over.png"), GamePicture("7k_gameover.png"), 0, 33), 1.0);
}

}  // namespace

namespace {

using game_run::Record;

TEST(GamePlay, NewRecordEnteredSavedAndShownOnTheNextStart) {
    GameRun game;
    // A short name ended by NULs, and a last entry that 5 points beat.
    const std::string before = Record(1, std::string("Tav\0\0\0\0\0\0\0", 10), 350) +
                               Record(1, "Oryn......", 315) + Record(1, "Brema.....", 3);
    ASSERT_EQ(before.size(), 42u);
    std::ofstream(game.dir() / "7k_pa.lvl", std::ios::binary) << before;
    const auto files = game_run::DataFileNames(game.dir());

    ASSERT_EQ(game.run("new_record.input"), 0) << game.output();
    // "Ab" typed on the keyboard is stored as ten bytes padded with dots; the
    // other names are written as ten bytes too.
    const std::string name = "Ab........";
    const std::string after = game_run::ReadFile(game.dir() / "7k_pa.lvl");
    EXPECT_EQ(after, Record(1, "Tav.......", 350) + Record(1, "Oryn......", 315) + Record(0, name, 5));
    EXPECT_EQ(game_run::DataFileNames(game.dir()), files);
    EXPECT_TRUE(ShowsText(game.frame("new_table.png"), "3 " + name + " - 00005", 30, 190, 2, 2, 0x0000FF));

    // The next start reads the saved table.
    ASSERT_EQ(game.run("startup_menu.input", 60), 0) << game.output();
    const auto scores = game.frame("scores.png");
    EXPECT_TRUE(ShowsText(scores, "1 Tav....... - 00350", 30, 110, 2, 2, 0x0000FF));
    EXPECT_TRUE(ShowsText(scores, "3 " + name + " - 00005", 30, 190, 2, 2, 0x0000FF));
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl"), after);
}

TEST(GamePlay, AllEightLevelsPlayedToTheFinale) {
    GameRun game;
    ASSERT_EQ(game.run("all_levels.input", 300), 0) << game.output();

    // Each level's next-level screen in turn, with its number: 1 to 6 from
    // the first sheet of numbers, 7 and 8 from the second.
    const auto caption = GamePicture("7k_level.png");
    const game_run::Picture sheets[] = {GamePicture("7k_numeri02.png"), GamePicture("7k_numeri03.png")};
    for (int level = 0; level < 8; ++level) {
        const auto screen = game.frame("next" + std::to_string(level + 1) + ".png");
        const int cell = level % 6;
        EXPECT_GT(Match(screen, caption, 30, 100), 0.95) << "level " << level + 1;
        EXPECT_GT(Match(screen, sheets[level / 6], 200, 55, cell % 3 * 85, cell / 3 * 85, 85, 85), 0.95)
            << "level " << level + 1;
    }

    // The last door: every apple and key of eight levels, no life lost, and
    // the level count already raised in that frame.
    EXPECT_TRUE(HudShows(game.frame("door8.png"), "320", "3", "8"));
    EXPECT_EQ(Match(game.frame("finale.png"), GamePicture("7k_fine.png"), 0, 0), 1.0);
    // 320 points take the second place with the eight levels completed; the
    // keyboard was left with Esc, which leaves the name all dots.
    EXPECT_EQ(game_run::ReadFile(game.dir() / "7k_pa.lvl"),
              Record(1, "Tavik.....", 350) + Record(8, "..........", 320) + Record(1, "Oryn......", 315));
}

}  // namespace
