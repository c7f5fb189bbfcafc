// Levels: the tile kinds, the per-level start positions of items and worms,
// the level files and drawing the 13 x 10 tile map.
#pragma once

#include "core/dyn_string.h"

// The levels of the game, played 0..7 as Level and 1..8 as shown.
constexpr int kLevelCount = 8;
// The tile map's columns and rows.
constexpr int kMapColumns = 13;
constexpr int kMapRows = 10;

// Fills TileKinds[0..6].
void InitTileKinds();
// For Level 0..7: names the level file and puts the items and worms at the
// level's start positions. Any other Level changes nothing.
void SetupLevel();
// Fills TileMap from a 130-byte level file (255 empty, b a tile kind b + 1).
void LoadLevelMap(const DynString& fileName);
void DrawLevelMap();
