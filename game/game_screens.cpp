/*
 * Draws the screens outside the play field and the effects they share: a rotating text marquee,
 * random firework rays built in the Sparks array, the HUD, the level, pause, story, game-over and
 * finale screens, and the cutting of sprite sheets into numbered sprites. Text goes through
 * QrnPrint via Print, with no shadow, slant or underline. Screens that wait for B use
 * ShowFramesUntilB, which also waits for B's release so the next screen does not see the same
 * press. The pause menu redraws over the frame that RunFrame saved with QrnSaveScreen.
 */
#include "game/game_screens.h"

#include "core/frame_commands.h"
#include "core/maths_functions.h"
#include "core/string_functions.h"
#include "core/string_operators.h"
#include "core/system_commands.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_keys.h"
#include "game/qrn_font.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "game/qrn_text.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"

namespace {

constexpr double kSparkCount = 5;
constexpr double kMagenta = 0xFF00FF;
constexpr double kHudColour = 0x00CCFF;
constexpr double kStoryColour = 0x00FFFF;
constexpr double kChosenColour = 0x0000FF;
constexpr double kLevelNumberSprite = 300;

// Text at (x, y) in character boxes of w x h, no shadow, slant or underline.
void Print(const DynString& text, double x, double y, double w, double h, double colour) {
    QrnPrint(text, x, y, w, h, 0, 0, 0, colour);
}

// One ray of the firework: five segments from (x, y) away into the quarter
// of the signs (sx, sy), each drawn three pixels thick.
void DrawFireworkRay(double x, double y, double sx, double sy, double colour) {
    // Sparks holds one ray at a time: each ray rewrites all five segments before drawing them, so
    // the four rays reuse the same array.
    Spark& first = Element(Sparks, 0);
    first.x1 = x;
    first.y1 = y;
    // The first step is RND(50) scaled by the signs and later steps are RND(30); each segment
    // starts where the previous one ended.
    first.x2 = x + sx * RND(50);
    first.y2 = y + sy * RND(50);
    for (int i = 1; i < kSparkCount; ++i) {
        const Spark& previous = Element(Sparks, i - 1);
        Spark& spark = Element(Sparks, i);
        spark.x1 = previous.x2;
        spark.y1 = previous.y2;
        spark.x2 = spark.x1 + sx * RND(30);
        spark.y2 = spark.y1 + sy * RND(30);
    }
    for (int i = 0; i < kSparkCount; ++i) {
        const Spark& spark = Element(Sparks, i);
        DRAWLINE(spark.x1, spark.y1, spark.x2, spark.y2, colour);
        DRAWLINE(spark.x1, spark.y1 + 1, spark.x2, spark.y2 + 1, colour);
        DRAWLINE(spark.x1, spark.y1 + 2, spark.x2, spark.y2 + 2, colour);
    }
}

}  // namespace

DynString ScrollMarquee(const DynString& text, double y) {
    // MID_S from 1 with length LEN + 1 takes everything after the first character, and appending
    // character 0 rotates left: "abc" becomes "bca".
    const DynString rotated = MID_S(text, 1, LEN(text) + 1) + MID_S(text, 0, 1);
    Print(rotated, 0, y, 18, 24, 0x00FFFF);
    // The 50 ms pause sets the scroll speed of one character per call.
    SLEEP(50);
    return rotated;
}

void DrawFirework(double x, double y, double colour) {
    DrawFireworkRay(x, y, 1, 1, colour);
    DrawFireworkRay(x, y, 1, -1, colour);
    DrawFireworkRay(x, y, -1, 1, colour);
    DrawFireworkRay(x, y, -1, -1, colour);
}

void CutSpriteSheet(double sheet, double columns, double rows, double cellWidth, double cellHeight,
                    double first, double extra) {
    // Magenta becomes transparent, and each sheet is drawn over a 320 x 240 magenta rectangle, so
    // uncovered pixels in a cell are grabbed as transparent.
    SETTRANSPARENTCOLOUR(kMagenta);
    // `first` keeps counting across sheets, so the level numbers (3 x 2 cells, extra 1) fill
    // 300..305 from sheet 1004 and 306..311 from sheet 1005.
    for (double s = 0; s <= extra; s = s + 1) {
        DRAWRECT(0, 0, 320, 240, kMagenta);
        DRAWSPRITE(sheet + s, 0, 0);
        for (double row = 0; row <= rows - 1; row = row + 1) {
            for (double column = 0; column <= columns - 1; column = column + 1) {
                GRABSPRITE(first, column * cellWidth, row * cellHeight, cellWidth, cellHeight);
                first = first + 1;
            }
        }
    }
    // Cleared because the cutting drew the sheets on the screen.
    CLEARSCREEN();
}

void DrawHud() {
    // Score is printed in larger boxes than the others; High shows the score of HighScores entry
    // 0.
    Print(DynString("Score ") + Score, 2, 225, 12, 16, kHudColour);
    Print(DynString("High ") + Element(HighScores, 0).score, 145, 232, 6, 8, kHudColour);
    Print(DynString("Live ") + Lives, 212, 232, 6, 8, kHudColour);
    Print(DynString("Level ") + Level, 260, 232, 6, 8, kHudColour);
}

void ShowNextLevel() {
    DynString text = "   Press B for play next level!!!   ";
    CLEARSCREEN();
    ShowFramesUntilB([&text] {
        text = ScrollMarquee(text, 170);
        DRAWSPRITE(299, 30, 100);
        // Level 0..7 picks sprite 300..307 from the cut number sheets.
        DRAWSPRITE(kLevelNumberSprite + Level, 200, 55);
    });
}

void RunPauseMenu() {
    WaitForKeyRelease(QrnCodeA);
    double choice = 0;
    double latch = 0;
    double running = 1;
    while (running != 0) {
        // Restoring the saved frame on each pass keeps the game picture under the menu and wipes
        // the previous pass's menu text.
        QrnRestoreScreen();
        DRAWSPRITE(501, 40, 20);
        if (choice == 0) {
            Print("> RESUME GAME <", 50, 120, 12, 18, kChosenColour);
            Print("   Quit game   ", 50, 140, 12, 18, kHudColour);
        } else {
            Print("  Resume game  ", 50, 120, 12, 18, kHudColour);
            Print(">  QUIT GAME  <", 50, 140, 12, 18, kChosenColour);
        }
        FLIPSCREEN();
        // B is read before StepMenuChoice, so it acts on the entry shown in this frame.
        if (KeyDown(QrnCodeB) && choice == 0) running = 0;
        if (KeyDown(QrnCodeB) && choice == 1) {
            // Clearing both flags ends RunLevel's frame loop and MainProgram's level loop, so play
            // goes on to the high-score check.
            FrameLoopOn = 0;
            LevelLoopOn = 0;
            running = 0;
        }
        StepMenuChoice(choice, latch, 1);
    }
    // Keeps the confirming B from acting on the screen that follows.
    WaitForKeyRelease(QrnCodeB);
}

void ShowStory() {
    static const char* const kLines[8] = {
        "Pomwick grows apples.",
        "The harvest has been taken by a group of giant",
        "worms. You have to help Pomwick to collect all",
        "the apples inside of the screen.",
        "After, you'll see a key.",
        "Take the key ..... you need to open the door.",
        "The door will lead TO a new level .....",
        "",
    };
    // The menu's B press that opened the story may still be held.
    WaitForKeyRelease(QrnCodeB);
    CLEARSCREEN();
    ShowFramesUntilB([] {
        DRAWSPRITE(505, 0, 0);
        for (int i = 0; i < 8; ++i) Print(kLines[i], 25, 50 + 20 * i, 6, 16, kStoryColour);
        // QrnCentre_S is given 53 characters, which in 6-pixel boxes come to 318 of the 320 pixels
        // of width.
        Print(QrnCentre_S("Game by the vo2v7k project team, 2026", 53), 0, 220, 6, 8, kStoryColour);
        Print(QrnCentre_S("Contact: see README.md in the project", 53), 0, 230, 6, 8, kStoryColour);
    });
}

void ShowGameOver() {
    CLEARSCREEN();
    // Zoom grows in 0.01 steps, about 100 frames 20 ms apart, so the picture grows for roughly two
    // seconds.
    for (double zoom = 0; zoom <= 1; zoom = zoom + 0.01) {
        DRAWSPRITEZOOMED(504, 0, 33, zoom, zoom);
        FLIPSCREEN();
        SLEEP(20);
    }
    ShowFramesUntilB([] { DRAWSPRITE(504, 0, 33); });
}

void ShowFinale() {
    // A single loaded picture and flip; it waits for B to go down, then up.
    LOADBMP("grafica/7k_fine.png");
    FLIPSCREEN();
    WaitForKey(QrnCodeB);
    WaitForKeyRelease(QrnCodeB);
}

// With a = 7 and b = 2: the whole part is 3, half of b is 1, and 7 MOD 2 is 1, so 1 <= 1 gives 4.
// With a = 6, 0 < 1 keeps it at 3.
double DivideRounded(double a, double b) {
    double result = WholePart(a / b);
    if (WholePart(b * 0.5) <= MOD(a, b)) result = result + 1;
    return result;
}

void DebugPrintHero() {
    // TX and TY are the cell indices: pixel position divided by TileSize, then truncated.
    PRINTCONSOLE(DynString("TX:") + WholePart(HeroX / TileSize));
    PRINTCONSOLE(DynString("TY:") + WholePart(HeroY / TileSize));
    PRINTCONSOLE(DynString("X:") + HeroX);
    PRINTCONSOLE(DynString("Y:") + HeroY);
}
