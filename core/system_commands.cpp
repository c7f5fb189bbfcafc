/*
 * Carries out the BASIC system commands with the C library and POSIX: RUNSHELL hands its line to
 * system and leaves full-screen mode for the run, CHANGEDIR calls chdir and echoes the result, and
 * the movie commands only print that they are unsupported.
 */
#include "core/system_commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/file_size_signal.h"
#include "graphics/opengl_rainbows.h"

namespace {

void MoviesUnsupported() { puts("PLAYMOVIE + LOOPMOVIE only on Win32"); }

}  // namespace

double RUNSHELL(const DynString& command, double wait, double& status) {
    DynString line(command);
    // With wait 0 the trailing ampersand makes the shell start the command in the background, so
    // system returns at once.
    if (wait == 0.0) line += " &";
    // The device is out of full-screen mode while the shell's command runs.
    const bool wasFullScreen = DeviceInstance != nullptr && DeviceInstance->fullScreen != 0;
    if (DeviceInstance != nullptr) DeviceInstance->clearFullScreen();
    {
        // Scoped to the system call alone, so it lives exactly as long as the shell runs.
        const FileSizeSignalDefault started;
        status = system(line.cStr());
    }
    // Full-screen mode comes back only when it was on before the command.
    if (wasFullScreen && DeviceInstance != nullptr) DeviceInstance->setFullScreen();
    return 1.0;
}

double CHANGEDIR(const DynString& path) {
    const int changed = chdir(path.cStr()) == 0 ? 1 : 0;
    printf("chdir(\"%s\") = %d\n", path.cStr(), changed);
    return changed;
}

void PRINTCONSOLE(const DynString& text) { printf("%s", text.cStr()); }

void PLAYMOVIE(const DynString&) { MoviesUnsupported(); }

void LOOPMOVIE(const DynString&) { MoviesUnsupported(); }

double STOPMOVIE() {
    MoviesUnsupported();
    return 0.0;
}
