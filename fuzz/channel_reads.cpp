// Every READ command of the file channels on any file. The input's first
// byte counts the command bytes that follow (at most 32); the rest is the
// file. Each command byte names the read in its low 3 bits and, for
// READSTRING, the count in its high bits. A read past the end ends the
// program with error 3, which ends the run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "files/channel_commands.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"

namespace {

constexpr double kStringCounts[32] = {0, 1, 2, 3, 4, 7, 10, 16, 100, 1023, 1024, 1025, 65536, 1e6,
                                      2.48e9, 4294967295.0, 4294967296.0, 1e12, 1e300, -1, -2.48e9, -1e300,
                                      0.5, 1.99, -0.5, INFINITY, -INFINITY, NAN, 2147483647.0,
                                      2147483648.0, 5, 6};

void RunRead(uint8_t command) {
    double value = 0;
    DynString text;
    switch (command & 7) {
        case 0: READBYTE(0, value); break;
        case 1: READWORD(0, value); break;
        case 2: READLONG(0, value); break;
        case 3: READDOUBLE(0, value); break;
        case 4: READSTRING(0, text, kStringCounts[command >> 3]); break;
        case 5: READLINE(0, text); break;
        case 6: READNUMBER(0, value); break;
        default: ENDOFFILE(0); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    if (size == 0) return 0;
    size_t commands = data[0] % 33;
    if (commands > size - 1) commands = size - 1;
    const uint8_t* program = data + 1;
    WriteScratchFile("channel.bin", program + commands, size - 1 - commands);
    RunUntilProgramEnds([&] {
        if (OPENFILE(0, "channel.bin", 1) != 1.0) return;
        for (size_t i = 0; i < commands; ++i) RunRead(program[i]);
    });
    CloseAllChannels();
    return 0;
}
