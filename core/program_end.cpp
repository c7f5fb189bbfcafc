#include "core/program_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug_output.h"
#include "core/executable_directory.h"
#include "core/file_size_signal.h"
#include "core/hand_over_flush.h"
#include "core/number_conversion.h"
#include "core/runtime_shutdown.h"
#include "platform/seam.h"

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

// Replaces the process with `path`; returns only when that fails.
void TryHandOver(const char* path, const char* arg0) {
    std::fflush(stdout);
    const FileSizeSignalDefault started;
    seam::Execl(path, arg0);
}

// The menu programs of the executable's directory, then the system's own.
void HandOverToMenu() {
    TryHandOver("vo2vmenu.pge", "vo2vmenu.vpe");
    TryHandOver("vo2vmenu.pgu", "vo2vmenu.vpu");
    TryHandOver("vo2vmenu", "vo2vmenu");

    const char* systemMenuDirectory = "/usr/vo2v";
    const bool changed = chdir(seam::DevicePath(systemMenuDirectory).c_str()) == 0;
    std::printf("chdir(\"%s\") = %d\n", systemMenuDirectory, changed ? 1 : 0);
    TryHandOver("vo2vmenu", "vo2vmenu");
}

// The exit status when no menu program takes over: 0 after END, the error
// code after a failing operation (1 for a code outside 1..255).
int ExitStatus() {
    if (!EndingOnError()) return 0;
    const int code = TruncateToInt(ErrorValue);
    return code >= 1 && code <= 255 ? code : 1;
}

// The ending sequence; `exitAfterwards` is false inside the process's exit.
void RunEndingSequence(bool exitAfterwards) {
    if (EndingState != Ending::NotStarted) return;
    EndingState = Ending::Running;

    // An error ending says why before anything else, whether or not a menu
    // program takes over afterwards.
    const int status = ExitStatus();
    if (EndingOnError()) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", ErrorEndingLine());
        std::fflush(stderr);
    }
    ShutdownRuntime();
    if (DebugOutput != 0) PrintEndReport();
    // Pending output is written while the working directory is still the
    // one the program left it in.
    RunHandOverFlushes();
    FindExecutableDirectory();
    const int syncStatus = std::system("sync");
    (void)syncStatus;
    HandOverToMenu();

    EndingState = Ending::Done;
    std::puts("exit");
    std::fflush(stdout);
    if (exitAfterwards) std::exit(status);
}

void EndingSequenceAtExit() { RunEndingSequence(false); }

}  // namespace

void EndProgram() { RunEndingSequence(true); }

void RegisterEndProgramAtExit() { std::atexit(EndingSequenceAtExit); }

void RUNPROGRAM(const DynString& path) {
    ShutdownRuntime();
    RunHandOverFlushes();
    TryHandOver(path.cStr(), path.cStr());
    std::printf("failed to call: %s\n", path.cStr());
    END();
}
