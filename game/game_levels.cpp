/*
 * Holds the per-level tables, copies them into the shared TileKinds, Items and Worms arrays, then
 * reads, checks and draws a level's tile map. InitTileKinds runs once at load. For each level,
 * SetupLevel must run before LoadLevelMap, because it sets LevelFileName, which RunLevel then
 * passes in. Map values are tile-kind indices, and 0 is the empty cell that DrawLevelMap skips.
 */
#include "game/game_levels.h"

#include <cstdio>

#include "core/error_state.h"
#include "files/channel_commands.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "graphics/drawing_commands.h"

namespace {

constexpr int kItemCount = 6;  // apples 0..4, the key 5
constexpr int kWormCount = 5;
constexpr int kTileKindCount = 7;

// passable, sprite, climbable, open, height, width
constexpr double kTileKinds[kTileKindCount][6] = {
    {1, 99, 0, 1, 24, 24},   // empty cell, never drawn
    {0, 200, 0, 0, 24, 24},  // wall or floor
    {0, 201, 0, 0, 24, 24},  // wall or floor
    {0, 202, 0, 0, 24, 24},  // wall or floor
    {1, 203, 0, 0, 24, 24},  // scenery: the hero passes, worms turn
    {1, 204, 1, 0, 24, 24},  // ladder
    {1, 205, 0, 1, 24, 24},  // open cell drawn with the door picture
};

// Indexed by Level; SetupLevel copies the chosen name into LevelFileName.
const char* const kLevelFiles[kLevelCount] = {"7k1.lvl", "7k2.lvl", "7k3.lvl", "7k4.lvl",
                                              "7k5.lvl", "7k6.lvl", "7k7.lvl", "7k8.lvl"};

// Top-left corners of apples 0..4 and the key.
constexpr double kItemStarts[kLevelCount][kItemCount][2] = {
    {{74, 11}, {220, 59}, {170, 59}, {147, 131}, {267, 155}, {32, 207}},
    {{51, 59}, {26, 155}, {50, 107}, {195, 155}, {148, 83}, {30, 204}},
    {{98, 203}, {27, 131}, {171, 107}, {75, 59}, {73, 11}, {26, 203}},
    {{99, 203}, {171, 131}, {26, 59}, {97, 11}, {234, 59}, {32, 203}},
    {{239, 11}, {95, 203}, {167, 203}, {143, 155}, {143, 83}, {32, 207}},
    {{234, 11}, {219, 35}, {216, 83}, {167, 131}, {239, 203}, {119, 203}},
    {{27, 11}, {191, 11}, {265, 83}, {25, 83}, {167, 131}, {119, 203}},
    {{52, 155}, {215, 203}, {143, 107}, {180, 35}, {241, 11}, {34, 155}},
};

// Top-left corner and active flag of worms 0..4.
constexpr double kWormStarts[kLevelCount][kWormCount][3] = {
    {{96, 204, 1}, {143, 59, 1}, {96, 204, 0}, {96, 204, 0}, {96, 204, 0}},
    {{96, 204, 1}, {150, 11, 1}, {96, 204, 0}, {96, 204, 0}, {96, 204, 0}},
    {{96, 204, 1}, {121, 11, 1}, {227, 203, 1}, {96, 204, 0}, {96, 204, 0}},
    {{145, 11, 1}, {216, 131, 1}, {216, 203, 1}, {96, 204, 1}, {96, 204, 0}},
    {{47, 203, 1}, {191, 203, 0}, {119, 155, 1}, {167, 83, 1}, {96, 204, 0}},
    {{119, 203, 1}, {215, 203, 1}, {120, 35, 1}, {210, 35, 1}, {96, 204, 0}},
    {{119, 203, 1}, {215, 203, 1}, {191, 11, 0}, {95, 11, 1}, {96, 204, 0}},
    {{215, 107, 1}, {95, 107, 1}, {71, 35, 1}, {191, 35, 1}, {167, 203, 1}},
};

constexpr double kAppleSprite = 50;
constexpr double kKeySprite = 56;
constexpr double kWormRightSprite = 33;

}  // namespace

void InitTileKinds() {
    for (int k = 0; k < kTileKindCount; ++k) {
        TileKind& kind = Element(TileKinds, k);
        kind.passable = kTileKinds[k][0];
        kind.sprite = kTileKinds[k][1];
        kind.climbable = kTileKinds[k][2];
        kind.open = kTileKinds[k][3];
        kind.height = kTileKinds[k][4];
        kind.width = kTileKinds[k][5];
    }
}

void SetupLevel() {
    for (int level = 0; level < kLevelCount; ++level) {
        // Only the entry equal to Level is copied. A Level of 8, reached after the last level,
        // matches none and leaves the earlier positions in place.
        if (Level != level) continue;
        LevelFileName = kLevelFiles[level];
        for (int i = 0; i < kItemCount; ++i) {
            Item& item = Element(Items, i);
            item.x = kItemStarts[level][i][0];
            item.y = kItemStarts[level][i][1];
            // Clearing taken brings back items collected in an earlier attempt, since RunLevel
            // calls this again after each death.
            item.taken = 0;
            // Items 0..4 get the apple sprite 50; item 5 gets the key sprite 56.
            item.sprite = i < kItemCount - 1 ? kAppleSprite : kKeySprite;
        }
        for (int i = 0; i < kWormCount; ++i) {
            Worm& worm = Element(Worms, i);
            worm.x = kWormStarts[level][i][0];
            worm.y = kWormStarts[level][i][1];
            worm.active = kWormStarts[level][i][2];
            // Every worm starts moving right, inactive ones included; their positions are set but
            // they are neither drawn nor moved.
            worm.sprite = kWormRightSprite;
            worm.frame = 0;
        }
    }
}

void LoadLevelMap(const DynString& fileName) {
    // Channel 1 is read one byte per cell, row by row, 13 bytes to a row.
    OPENFILE(1, fileName, 1);
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            double b = 0;
            READBYTE(1, b);
            // 255 becomes 0, the empty kind, and any other byte b becomes b + 1. So byte 0 gives
            // kind 1, byte 5 gives kind 6 (the last valid one), and byte 6 gives 7, which the
            // check below rejects.
            Element(TileMap, column, row) = b == 255 ? 0 : b + 1;
        }
    }
    CLOSEFILE(1);
    // A byte that names no tile kind would end the program with error 9 at
    // the first drawing of the map, which comes before any frame is shown:
    // it ends here instead, naming the file.
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            const double v = Element(TileMap, column, row);
            if (v >= 0 && v < kTileKindCount) continue;
            char doing[320];
            // Prints v - 1 to show the byte as stored; the offset is row * 13 + column, so row 2,
            // column 4 is byte 30.
            std::snprintf(doing, sizeof doing, "while reading %s: byte %d is %g, which names no tile kind",
                          fileName.cStr(), row * kMapColumns + column, v - 1);
            FailWithError(kErrorArrayIndex, doing);
            return;
        }
    }
}

void DrawLevelMap() {
    for (int row = 0; row < kMapRows; ++row) {
        for (int column = 0; column < kMapColumns; ++column) {
            const double v = Element(TileMap, column, row);
            // Kind 0 is never drawn; other cells go at TileSize steps, so column 3, row 2 lands at
            // (3 * TileSize, 2 * TileSize).
            if (v != 0) DRAWSPRITE(Element(TileKinds, v).sprite, column * TileSize, row * TileSize);
        }
    }
}
