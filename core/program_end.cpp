#include "core/program_end.h"

#include <cstdio>
#include <cstdlib>

#include "core/debug_output.h"
#include "core/executable_directory.h"
#include "core/hand_over_flush.h"
#include "core/number_conversion.h"
#include "core/runtime_shutdown.h"

namespace {

enum class Ending { NotStarted, Running, Done };
Ending EndingState = Ending::NotStarted;

void PrintEndReport() {
    std::puts("-End On Line");
    std::printf("%d\n", TruncateToInt(ErrorValue));
    std::printf("%d\n", TruncateToInt(ErrorLine - 1));
    std::printf("%d\n", TruncateToInt(CurrentLine));
    std::printf("%d\n", TruncateToInt(CurrentFile));
}

// The ending sequence; `exitAfterwards` is false inside the process's exit.
void RunEndingSequence(bool exitAfterwards) {
    if (EndingState != Ending::NotStarted) return;
    EndingState = Ending::Running;

    ShutdownRuntime();
    if (DebugOutput != 0) PrintEndReport();
    // Pending output is written while the working directory is still the
    // one the program left it in.
    RunHandOverFlushes();
    FindExecutableDirectory();
    const int syncStatus = std::system("sync");
    (void)syncStatus;

    EndingState = Ending::Done;
    std::puts("exit");
    std::fflush(stdout);
    if (exitAfterwards) std::exit(0);
}

void EndingSequenceAtExit() { RunEndingSequence(false); }

}  // namespace

void EndProgram() { RunEndingSequence(true); }

void RegisterEndProgramAtExit() { std::atexit(EndingSequenceAtExit); }
