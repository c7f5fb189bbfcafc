// Line data files: lines read by number, one replaced, the file written back
// and the line read again, which must give the change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/line_file_cache.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    LineFileCache.select(nullptr);
    WriteScratchFile("lines.txt", data, size);
    const double changed = static_cast<double>(size % 256);
    RunUntilProgramEnds([&] {
        for (double n : {0.0, 1.0, 2.0, 100.0, 255.0, changed}) {
            double value = 0;
            GETDATALINE_S("lines.txt", n, value);
        }
        PUTDATALINE("lines.txt", changed, "fuzz 42");
        LineFileCache.select(nullptr);  // writes the file back
        if (std::strcmp(GETDATALINE_S("lines.txt", changed).cStr(), "fuzz 42") != 0) std::abort();  // the change was lost
    });
    LineFileCache.select(nullptr);
    return 0;
}
