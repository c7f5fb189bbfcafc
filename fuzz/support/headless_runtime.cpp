/*
 * Enters the scratch folder on every call, but builds the start-up singletons only while
 * DeviceInstance is null, so later calls just re-enter the folder. The device is opened at 320 ×
 * 240 before the 3D scene is given it, and the random seed and the frame clocks are read from
 * DeviceTime.
 */
#include "fuzz/support/headless_runtime.h"

#include "core/device_time.h"
#include "core/frame_commands.h"
#include "core/isaac_random.h"
#include "core/number_conversion.h"
#include "fuzz/support/scratch_files.h"
#include "graphics/drawing_commands.h"
#include "graphics/loading_commands.h"
#include "graphics/opengl_rainbows.h"
#include "network/net_session.h"
#include "platform/sound_mixer.h"
#include "platform/vo2v_input.h"
#include "scene3d/rainbows3d.h"

void StartHeadlessRuntimeOnce() {
    EnterScratchFolder();
    if (DeviceInstance != nullptr) return;
    DeviceInstance = new OpenGLRainbows;
    DeviceInstance->open("", 320, 240, 0, 60, 0, 0);
    InputInstance = new Vo2vInput;
    MixerInstance = new SoundMixer;
    SoundSlots = new SoundSlot[kSoundSlotCount];
    NetSessionInstance = new NetSession;
    Scene3DInstance = new Rainbows3D(DeviceInstance);
    IsaacSeed(TruncateToInt(DeviceTime()));
    InputInstance->open();
    CurrentFont = 0;
    CLEARSCREEN();
    FrameTimeNow = StartTime = FrameTimeLast = DeviceTime();
    DeviceInstance->endFrame();
    DeviceInstance->setViewport(0, 0, 0, 0);
    LOADFONT("", 0);
}
