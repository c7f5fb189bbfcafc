// The high-score table read from any file, written back and read again.
#include <cstddef>
#include <cstdint>

#include "files/channel_commands.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"
#include "game/game_globals.h"
#include "game/game_high_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    // The table is dimensioned to 3 once per process, before any input runs; later inputs reuse
    // it.
    static const bool dimensioned = [] {
        HighScores.dim(3);
        return true;
    }();
    (void)dimensioned;
    WriteScratchFile("7k_pa.lvl", data, size);
    RunUntilProgramEnds([] {
        LoadHighScores();
        SaveHighScores();
        // The second load reads back what SaveHighScores just wrote.
        LoadHighScores();
    });
    // Channels left open by any of the three calls are closed before the next input.
    CloseAllChannels();
    return 0;
}
