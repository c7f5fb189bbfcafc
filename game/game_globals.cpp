#include "game/game_globals.h"

#include <cstdlib>

double Score = 0;
double Level = 0;
double Lives = 3;
double LevelDone = 0;
DynString LevelFileName;
double MenuChoice = 0;
double MenuKeyLatch = 0;
DynString MarqueeText;
double TitleLoopOn = 1;
double SessionLoopOn = 1;
double LevelLoopOn = 1;
double FrameLoopOn = 1;
double TileSize = 24;

double HeroX = 32;
double HeroY = 207;
double HeroHalfWidth = 8;
double HeroHalfHeight = 8;
double HeroFacing = 1;
double HeroAnim = 0;
double HeroJumping = 0;
double JumpCounter = 0;
double JumpLength = 34;
double HeroFalling = 0;
double JumpLatch = 0;
double HeroCellAbove = 0;
double HeroCellBelow = 0;
double HeroColumn = 0;

NumberArray TileMap;
TypedArray<TileKind> TileKinds;
TypedArray<Item> Items;
TypedArray<Worm> Worms;
TypedArray<Spark> Sparks;
TypedArray<HighScoreEntry> HighScores;

namespace {

template <class T>
void Release(TypedArray<T>& array) {
    delete[] array.data;
    array.data = nullptr;
    array.dim0 = array.dim1 = array.dim2 = array.dim3 = 0;
    array.stride1 = array.stride2 = array.stride3 = 0;
    array.dimensionCount = 0;
    array.capacity = 0;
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
    JumpLength = 34;
    HeroFalling = 0;
    JumpLatch = 0;
    HeroCellAbove = 0;
    HeroCellBelow = 0;
    HeroColumn = 0;
    std::atexit(ReleaseProgramGlobals);
}
