#include "core/runtime_startup.h"

#include <cstdio>

#include "core/command_line.h"
#include "core/device_time.h"
#include "core/executable_directory.h"
#include "core/file_size_signal.h"
#include "core/frame_commands.h"
#include "core/isaac_random.h"
#include "core/number_conversion.h"
#include "core/program_end.h"
#include "core/startup_settings.h"
#include "core/string_functions.h"
#include "files/bundle_archive.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"
#include "graphics/opengl_rainbows.h"
#include "network/net_session.h"
#include "platform/sound_mixer.h"
#include "platform/system_info.h"
#include "platform/vo2v_input.h"
#include "scene3d/rainbows3d.h"

namespace {

void ResetFrameTimers() { FrameTimeNow = StartTime = FrameTimeLast = DeviceTime(); }

// The frame shown while the program body loads: "Loading..." centred in
// the small font (or the built-in one when it is missing).
void ShowLoadingFrame() {
    double screenWidth = 0, screenHeight = 0;
    GETSCREENSIZE(screenWidth, screenHeight);
    LOADFONT("", 0);
    LOADFONT("smalfont.bmp", 0);
    double glyphWidth = 0, glyphHeight = 0;
    GETFONTSIZE(glyphWidth, glyphHeight);
    const DynString text = "Loading...";
    DRAWTEXT(text, (screenWidth - LEN(text) * glyphWidth) * 0.5, (screenHeight - glyphHeight) * 0.5);
    FLIPSCREEN();
}

}  // namespace

int StartRuntime(const char* applicationName) {
    RuntimeOption = 1;
    IgnoreFileSizeSignal();
    // Registered after every static initialiser's handler, so the ending
    // sequence is the first to run when the process exits.
    RegisterEndProgramAtExit();

    DeviceInstance = new OpenGLRainbows;
    if (DeviceInstance->open(CommandLine.cStr(), ScreenWidth, ScreenHeight, 0, FrameRate, 0, FullScreenSetting) ==
        0) {
        // Without a device nothing can run: hand the device back to its menu.
        EndProgram();
        return 0;
    }
    ApplicationName = applicationName;

    InputInstance = new Vo2vInput;
    MixerInstance = new SoundMixer;  // opens the audio output
    SoundSlots = new SoundSlot[kSoundSlotCount];
    NetSessionInstance = new NetSession;
    Scene3DInstance = new Rainbows3D(DeviceInstance);

    // The device clock counts from the epoch, so at any present-day date the
    // seed saturates and RND repeats its sequence from run to run.
    IsaacSeed(TruncateToInt(DeviceTime()));

    if (FullScreenSetting != 0) {
        DeviceInstance->setFullScreen();
    } else {
        DeviceInstance->clearFullScreen();
    }
    InputInstance->open();
    CurrentFont = 0;

    const DynString directory = FindExecutableDirectory();
    CreateArchives(directory.cStr());

    CLEARSCREEN();
    ResetFrameTimers();
    DeviceInstance->endFrame();
    DeviceInstance->setViewport(0, 0, 0, 0);

    ShowLoadingFrame();
    // GETMILLISECONDS counts from the end of start-up.
    ResetFrameTimers();

    InputInstance->pointerVisible = PointerHidden == 0 ? 1 : 0;
    std::puts("Init OK");
    return 0;
}
