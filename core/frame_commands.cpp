/*
 * Runs the end of each frame and the timing calls. FLIPSCREEN advances FrameTimeNow and
 * FrameTimeLast from DeviceTime and polls input. It then has the device end the frame and resets
 * blending, alpha, viewport and texture mode for the next one. GETFRAMETIME and GETMILLISECONDS
 * read the clock values that FLIPSCREEN and start-up leave behind.
 */
#include "core/frame_commands.h"

#include <ctime>

#include "core/device_time.h"
#include "core/error_state.h"
#include "core/number_conversion.h"
#include "graphics/opengl_rainbows.h"
#include "platform/seam.h"
#include "platform/vo2v_input.h"
#include "platform/vo2v_screen.h"
#include "scene3d/rainbows3d.h"
#include "scene3d/state_commands.h"

double FrameTimeNow = 0.0;
double FrameTimeLast = 0.0;
double StartTime = 0.0;
uint8_t QuitComboEnabled = 1;

namespace {

void EndWithoutError() {
    SetError(kErrorNone);
    EndProgram();
}

}  // namespace

void FLIPSCREEN() {
    FrameTimeLast = FrameTimeNow;
    FrameTimeNow = DeviceTime();

    if (InputInstance != nullptr) {
        InputInstance->poll();
        InputInstance->sampleTouch = 1;
        if (QuitComboEnabled != 0) {
            JoystickState joystick;
            InputInstance->joystickState(joystick, 0);
            if (joystick.buttons[ButtonVolumeDown] != 0 && joystick.buttons[ButtonVolumeUp] != 0) {
                // EndProgram returns at once when an ending is already under way, so the frame
                // carries on.
                EndWithoutError();
            }
        }
    }

    if (Scene3DInstance != nullptr) Scene3DInstance->setFrameFlag(0);
    OpenGLRainbows* device = DeviceInstance;
    if (device == nullptr) return;
    // A zero from endFrame ends the program the way a plain END does.
    if (device->endFrame() == 0.0) EndWithoutError();

    ScreenInstance.setBlend(0);
    device->alpha = 1.0f;
    device->drawScreenSlot(0);
    device->setViewport(0, 0, 0, 0);
    TEXMODE3D(0);
}

void SETQUITKEY(double flag) { QuitComboEnabled = flag != 0.0 ? 1 : 0; }

double GETFRAMETIME() {
    const double elapsed = FrameTimeNow - FrameTimeLast;
    return elapsed > 0.0 ? elapsed : 1.0;
}

double GETMILLISECONDS() { return DeviceTime() - StartTime; }

void SLEEP(double ms) {
    const int32_t count = TruncateToInt(ms);
    if (count <= 0) return;
    // Example: 1500.7 ms truncates to 1500, giving 1 s and 500000000 ns.
    timespec request{count / 1000, static_cast<long>(count % 1000) * 1000000L};
    seam::NanoSleep(&request, nullptr);
}

void SleepMilliseconds(uint32_t ms) {
    if (ms == 0) return;
    timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    seam::NanoSleep(&request, nullptr);
}
