// The game's global variables. Their start values are set by
// InitProgramGlobals before the program body runs.
#pragma once

#include "core/dyn_string.h"
#include "core/number_array.h"
#include "core/typed_array.h"
#include "game/game_records.h"

extern double Score;          // points of the running game
extern double Level;          // 0-based current level; also the levels completed
extern double Lives;          // lives left
extern double LevelDone;      // 1 once the hero has reached the open door
extern DynString LevelFileName;
extern double MenuChoice;     // selected main-menu entry 0..3
extern double MenuKeyLatch;   // 1 while an up or down press is held in the menu
extern DynString MarqueeText;  // the title screen's scrolling text
extern double TitleLoopOn;    // runs the splash wait, the title and the menu
extern double SessionLoopOn;  // runs the menu-and-game cycle
extern double LevelLoopOn;    // runs the level loop of a game
extern double FrameLoopOn;    // runs the frame loop of a level
extern double TileSize;       // pixel size of a map cell when drawn

extern double HeroX;           // centre of the hero in screen pixels
extern double HeroY;
extern double HeroHalfWidth;   // distance from the centre to the collision samples
extern double HeroHalfHeight;
extern double HeroFacing;      // first sprite of the walking direction; 0 standing
extern double HeroAnim;        // animation phase added to HeroFacing
extern double HeroJumping;     // 1 while a jump runs
extern double JumpCounter;     // frames left in the running jump
extern double JumpLength;      // frames a jump lasts at most
extern double HeroFalling;     // 1 when the last gravity step moved the hero down
extern double JumpLatch;       // 1 from a jump's start until the hero stands
extern double HeroCellAbove;   // results of the last collision test
extern double HeroCellBelow;
extern double HeroColumn;

extern NumberArray TileMap;  // 13 x 10 cells, (column, row)
extern TypedArray<TileKind> TileKinds;
extern TypedArray<Item> Items;  // apples 0..4, key 5
extern TypedArray<Worm> Worms;
extern TypedArray<Spark> Sparks;
extern TypedArray<HighScoreEntry> HighScores;

// Sets every global above to its start value and registers the release of
// the texts and arrays at program exit. Runs once as the program's static
// initialiser.
void InitProgramGlobals();
