/*
 * Runs the whole game. Assets and tables load once, then the splash and title play, then a session
 * loop repeats main menu, game start, levels until lives or levels run out, high-score check and
 * game over. Shared flags steer control: SessionLoopOn, LevelLoopOn, FrameLoopOn and TitleLoopOn
 * are each cleared by whatever ends that loop, and LevelLoopOn is set back to 1 before the next
 * session. Each frame draws, checks pickups and death, saves the drawn screen for the pause and
 * death pictures, flips, and only then reads input and moves the worms.
 */
#include "game/main_program.h"

#include "core/error_state.h"
#include "core/frame_commands.h"
#include "files/bundle_archive.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_hero.h"
#include "game/game_high_scores.h"
#include "game/game_items.h"
#include "game/game_keys.h"
#include "game/game_levels.h"
#include "game/game_screens.h"
#include "game/qrn_font.h"
#include "game/qrn_keyboard.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"

namespace {

constexpr double kMenuEntries = 4;
constexpr double kStartX = 32;
constexpr double kStartY = 207;

// Pictures under "grafica/" and the sprite slots they load into.
struct SpritePicture {
    const char* file;
    double sprite;
};
// Slots 1000..1005 are sheets that LoadGame cuts into smaller sprites; the other slots are drawn
// whole by number.
const SpritePicture kPictures[] = {
    {"grafica/7k_tiles.png", 1000},    {"grafica/7k_omino.png", 1001},
    {"grafica/7k_verme.png", 1002},    {"grafica/7k_mele.png", 1003},
    {"grafica/7k_numeri02.png", 1004}, {"grafica/7k_numeri03.png", 1005},
    {"grafica/7k_numeri01.png", 400},  {"grafica/7k_level.png", 299},
    {"grafica/7k_primascr.png", 500},  {"grafica/7k_pausa.png", 501},
    {"grafica/7k_punteggi.png", 502},  {"grafica/7k_newrecord.png", 503},
    {"grafica/7k_gameover.png", 504},  {"grafica/7k_storia.png", 505},
    {"grafica/7k_menuscr.png", 506},
};

void LoadGame() {
    QrnKeyDown.dim(256);
    QrnKeyState.dim(256);
    QrnGlyphs.dim(128, 6, 8);
    QrnKeyboardKeys.dim(128);
    USEBUNDLE("VO2V_7KR.bnx", "");
    MenuChoice = 0;
    JumpLatch = 0;
    // Sizes match the constants in the levels and items code: 7 tile kinds, a 13 x 10 map, 6 items
    // and 5 worms.
    TileKinds.dim(7);
    TileMap.dim(kMapColumns, kMapRows);
    Items.dim(6);
    Worms.dim(5);
    Sparks.dim(5);
    HighScores.dim(3);
    QrnInit(1);
    // Read before any screen so the HUD and the high-score screen have entries to show.
    LoadHighScores();
    SETQUITKEY(0);
    for (const SpritePicture& picture : kPictures) LOADSPRITE(picture.file, picture.sprite);
    LOADFONT("grafica/fa_giallo.png", 0);
    SETFONT(0);
    // The cut order fixes the numbering the rest uses: tiles 200..205, hero 1..24, worms 30..35,
    // apples and key 50..67, level numbers 300..311.
    CutSpriteSheet(1000, 6, 1, 24, 24, 200, 0);
    CutSpriteSheet(1001, 4, 6, 17, 17, 1, 0);
    CutSpriteSheet(1002, 3, 2, 24, 12, 30, 0);
    CutSpriteSheet(1003, 6, 3, 12, 12, 50, 0);
    CutSpriteSheet(1004, 3, 2, 85, 85, 300, 1);
    // The tile kinds name sprites 200..205, which are cut just above.
    InitTileKinds();
}

void ShowSplash() {
    TitleLoopOn = 1;
    LOADBMP("grafica/7k_initscr.png");
    FLIPSCREEN();
    // Spins without flipping until B is pressed, leaving the loaded picture on screen.
    while (TitleLoopOn != 0) {
        if (KeyDown(QrnCodeB)) TitleLoopOn = 0;
    }
    WaitForKeyRelease(QrnCodeB);
}

void RunTitle() {
    // The leading and trailing spaces leave a gap between repeats as the text rotates.
    MarqueeText = "     Press B for start the game    ";
    TitleLoopOn = 1;
    while (TitleLoopOn != 0) {
        CLEARSCREEN();
        DrawFirework(160, 120, 0x00CC66);
        DRAWSPRITE(500, 0, 0);
        MarqueeText = ScrollMarquee(MarqueeText, 170);
        FLIPSCREEN();
        if (KeyDown(QrnCodeB)) TitleLoopOn = 0;
    }
    WaitForKeyRelease(QrnCodeB);
}

// The main menu until an entry starts a game; entry 3 ends the program.
void RunMainMenu() {
    MenuKeyLatch = 0;
    MenuChoice = 0;
    TitleLoopOn = 1;
    while (TitleLoopOn != 0) {
        DRAWSPRITE(506, 0, 0);
        // The highlight moves 60 pixels down per entry, so entry 3 sits at y 180.
        DRAWSPRITE(400, 60, MenuChoice * 60);
        DrawFirework(63, MenuChoice * 60 + 3, 0xFFFF00);
        FLIPSCREEN();
        if (KeyDown(QrnCodeB)) {
            if (MenuChoice == 0) {
                TitleLoopOn = 0;
            } else if (MenuChoice == 1) {
                ShowStory();
            } else if (MenuChoice == 2) {
                ShowHighScores();
            } else if (MenuChoice == 3) {
                SessionLoopOn = 0;
                FrameLoopOn = 0;
                LevelLoopOn = 0;
                TitleLoopOn = 0;
                END();
            }
        }
        // Stepping comes after the B check, so B acts on the highlighted entry; entries 0..3 wrap.
        StepMenuChoice(MenuChoice, MenuKeyLatch, kMenuEntries - 1);
    }
}

void StartGame() {
    // The B that chose Start may still be held, and ShowNextLevel reads B at once.
    WaitForKeyRelease(QrnCodeB);
    CLEARSCREEN();
    Score = 0;
    LevelFileName = "";
    LevelDone = 0;
    Level = 0;
    Lives = 3;
}

// One death: the hero's dying pictures over the last frame, one life less.
void RunDeath() {
    // QrnRestoreScreen brings back the last saved frame, and RunFrame saves only after the death
    // check, so the eight pictures, 100 ms apart, are drawn over the previous frame.
    for (double sprite = 16; sprite <= 23; sprite = sprite + 1) {
        QrnRestoreScreen();
        DRAWSPRITE(sprite, HeroX - HeroHalfWidth, HeroY - HeroHalfHeight);
        FLIPSCREEN();
        SLEEP(100);
    }
    FrameLoopOn = 0;
    Lives = Lives - 1;
    // A death only ends the frame loop. With lives left, RunLevel runs again and the same level
    // restarts from its start positions.
    if (Lives <= 0) LevelLoopOn = 0;
}

void RunFrame() {
    QrnUpdateKeys();
    DrawLevelMap();
    DrawItems();
    DrawWorms();
    UpdateHeroFrame();
    CollectApples();
    // CollectApples sets LevelDone at the door; the rest of the frame still draws, flips and reads
    // input before the loop ends.
    if (LevelDone == 1) {
        Level = Level + 1;
        FrameLoopOn = 0;
    }
    DRAWSPRITE(HeroSprite(), HeroX - HeroHalfWidth, HeroY - HeroHalfHeight);
    // A death in the frame that reaches the door still costs a life, and Level has already moved
    // on.
    if (CheckHeroDeath() == 1) RunDeath();
    DrawHud();
    // Saved after the HUD, so the pause menu and the next death restore a complete frame.
    QrnSaveScreen();
    FLIPSCREEN();
    HandleHeroInput();
    MoveWorms();
}

void RunLevel() {
    HeroY = kStartY;
    HeroX = kStartX;
    ShowNextLevel();
    // SetupLevel sets LevelFileName, which the next line reads.
    SetupLevel();
    LoadLevelMap(LevelFileName);
    FrameLoopOn = 1;
    LevelDone = 0;
    while (FrameLoopOn != 0) RunFrame();
    // Finishing level 7 makes Level 8, which shows the finale and ends the level loop.
    if (Level >= kLevelCount) {
        ShowFinale();
        LevelLoopOn = 0;
    }
}

}  // namespace

void MainProgram() {
    LoadGame();
    ShowSplash();
    RunTitle();
    while (SessionLoopOn != 0) {
        RunMainMenu();
        StartGame();
        while (LevelLoopOn != 0) RunLevel();
        // Runs after every game, whether it ended by losing all lives, quitting or finishing.
        CheckHighScore();
        ShowGameOver();
        // RunDeath, a quit or the finale cleared it; setting it back lets the next session's
        // levels run.
        LevelLoopOn = 1;
    }
}
