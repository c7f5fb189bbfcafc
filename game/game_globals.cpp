/*
 * Defines the game's globals and gives them start values through a static object constructed after
 * all of them in this file; that call also registers their release at exit. At exit,
 * ReleaseProgramGlobals replaces the two texts with empty ones and releases the arrays, the number
 * array by dimensioning it to 0.
 */
#include "game/game_globals.h"

#include <cstdlib>

// Start values are set by InitProgramGlobals.
double Score;
double Level;
double Lives;
double LevelDone;
DynString LevelFileName;
double MenuChoice;
double MenuKeyLatch;
DynString MarqueeText;
double TitleLoopOn;
double SessionLoopOn;
double LevelLoopOn;
double FrameLoopOn;
double TileSize;

double HeroX;
double HeroY;
double HeroHalfWidth;
double HeroHalfHeight;
double HeroFacing;
double HeroAnim;
double HeroJumping;
double JumpCounter;
double JumpLength;
double HeroFalling;
double JumpLatch;
double HeroCellAbove;
double HeroCellBelow;
double HeroColumn;

NumberArray TileMap;
TypedArray<TileKind> TileKinds;
TypedArray<Item> Items;
TypedArray<Worm> Worms;
TypedArray<Spark> Sparks;
TypedArray<HighScoreEntry> HighScores;

namespace {

template <class T>
void Release(TypedArray<T>& array) {
    array.release();
}

void Release(NumberArray& array) { array.dim(0); }

void ReleaseProgramGlobals() {
    LevelFileName = DynString();
    MarqueeText = DynString();
    Release(TileMap);
    Release(TileKinds);
    Release(Items);
    Release(Worms);
    Release(Sparks);
    Release(HighScores);
}

// Defined after every global of this file, so it runs once they exist.
struct ProgramGlobalsInitialiser {
    ProgramGlobalsInitialiser() { InitProgramGlobals(); }
} const ProgramGlobals;

}  // namespace

// Each call also adds another atexit registration of ReleaseProgramGlobals, so calling it again to
// reset the values makes the release run once more at exit.
void InitProgramGlobals() {
    Score = 0;
    Level = 0;
    Lives = 3;
    LevelDone = 0;
    LevelFileName = "";
    MenuChoice = 0;
    MenuKeyLatch = 0;
    MarqueeText = "";
    TitleLoopOn = 1;
    SessionLoopOn = 1;
    LevelLoopOn = 1;
    FrameLoopOn = 1;
    TileSize = 24;
    HeroX = 32;
    HeroY = 207;
    HeroHalfWidth = 8;
    HeroHalfHeight = 8;
    HeroFacing = 1;
    HeroAnim = 0;
    HeroJumping = 0;
    JumpCounter = 0;
    // Each jump frame lifts the hero one pixel, so a full jump rises at most 34 pixels.
    JumpLength = 34;
    HeroFalling = 0;
    JumpLatch = 0;
    HeroCellAbove = 0;
    HeroCellBelow = 0;
    HeroColumn = 0;
    std::atexit(ReleaseProgramGlobals);
}
