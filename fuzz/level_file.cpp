// A level file read into the tile map as the game reads it, then every cell
// looked up as drawing the map does. A short file ends the program with
// error 3, a tile kind the game does not know with error 9.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"
#include "files/channel_commands.h"
#include "game/game_globals.h"
#include "game/game_levels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    static const bool dimensioned = [] {
        TileKinds.dim(7);
        TileMap.dim(13, 10);
        InitTileKinds();
        return true;
    }();
    (void)dimensioned;
    WriteScratchFile("level.lvl", data, size);
    RunUntilProgramEnds([] {
        LoadLevelMap("level.lvl");
        DrawLevelMap();
    });
    CloseAllChannels();
    return 0;
}
