/*
 * Sets the fixed start-up settings and starts the runtime. It then zeroes the line and error
 * records, runs MainProgram and ends the program.
 */
#include "core/program_start.h"

#include "core/debug_output.h"
#include "core/error_state.h"
#include "core/runtime_startup.h"
#include "core/startup_settings.h"
#include "game/main_program.h"

void StartProgram() {
    ScreenWidth = 320;
    ScreenHeight = 240;
    FrameRate = 60;
    FullScreenSetting = 1;
    PointerHidden = 1;
    DebugOutput = 0;

    StartRuntime("VO2V_7KV");
    CurrentLine = 0;
    ErrorLine = 0;
    ErrorValue = 0;
    MainProgram();
    EndProgram();
}
