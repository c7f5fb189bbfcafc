/*
 * Implements the input waits by polling. PollAnyInput runs up to 15 passes, pausing 5 microseconds
 * between them. Each pass first checks whether the device is inactive or the quit combination is
 * held, then looks at key codes, the pointer and the joysticks. WAITKEY loops on PollAnyInput
 * until keyHit reports true, then spins while it stays true. WAITMOUSEBUTTON waits for the pen to
 * lift, then polls until it touches.
 */
#include "platform/input_waits.h"

#include <cmath>
#include <ctime>

#include "core/error_state.h"
#include "core/frame_commands.h"
#include "graphics/opengl_rainbows.h"
#include "platform/input_commands.h"
#include "platform/seam.h"
#include "platform/vo2v_input.h"

namespace {

constexpr int ProbePasses = 15;
constexpr int ProbedKeyCodes = 255;  // codes 0..254
constexpr long ProbePauseNanoseconds = 5000;
constexpr double StickDeadZone = 0.1;

// The pointer and pen states the previous probe saw.
double LastPointer[4] = {0.0, 0.0, 0.0, 0.0};

bool DeviceInactive() { return DeviceInstance && !DeviceInstance->isActive(); }

bool QuitComboHeld(const JoystickState& joystick) {
    return QuitComboEnabled != 0 && joystick.buttons[ButtonVolumeDown] != 0 &&
           joystick.buttons[ButtonVolumeUp] != 0;
}

bool AnyKeyCodeDown(Vo2vInput& input) {
    // The input is polled once per code, so a probe with no key down makes 255 polls.
    for (int code = 0; code < ProbedKeyCodes; ++code) {
        input.poll();
        JoystickState joystick;
        input.joystickState(joystick, 0);
        if (KeyCodeDown(joystick, code)) return true;
    }
    return false;
}

bool PointerChanged() {
    double now[4];
    if (!ReadPointer(now[0], now[1], now[2], now[3])) return false;
    bool changed = false;
    for (int i = 0; i < 4; ++i) changed = changed || now[i] != LastPointer[i];
    // LastPointer is updated only on a change, so the next probe compares against the last
    // differing reading.
    if (changed) {
        for (int i = 0; i < 4; ++i) LastPointer[i] = now[i];
    }
    return changed;
}

bool JoystickActive(const Vo2vInput& input) {
    for (int j = input.joystickCount - 1; j >= 0; --j) {
        JoystickState state;
        input.joystickState(state, j);
        for (uint8_t button : state.buttons) {
            if (button != 0) return true;
        }
        for (int32_t axis : {state.X, state.Y, state.Z}) {
            // The dead zone is strict: 3277 gives 0.10001 and counts, while 3276 gives 0.09998 and
            // does not.
            if (std::fabs(axis / 32767.0) > StickDeadZone) return true;
        }
        const int32_t pov = state.pov[0];
        // Only the four exact hat values count.
        if (pov == 0 || pov == 9000 || pov == 18000 || pov == 27000) return true;
    }
    return false;
}

}  // namespace

void PollAnyInput() {
    for (int pass = 0; pass < ProbePasses; ++pass) {
        if (DeviceInactive()) {
            EndProgram();
            return;
        }
        Vo2vInput* input = InputInstance;
        if (!input) return;
        input->poll();
        input->sampleTouch = 1;
        JoystickState joystick;
        input->joystickState(joystick, 0);
        if (QuitComboHeld(joystick)) {
            EndProgram();
            return;
        }
        // The checks short-circuit in this order. While a key code is down, PointerChanged is not
        // called, so LastPointer keeps its older value.
        if (AnyKeyCodeDown(*input) || PointerChanged() || JoystickActive(*input)) return;
        const timespec pause{0, ProbePauseNanoseconds};
        seam::NanoSleep(&pause, nullptr);
    }
}

void WAITKEY() {
    if (!InputInstance) return;
    // InputInstance is tested before every keyHit call.
    while (InputInstance && !InputInstance->keyHit()) {
        if (DeviceInactive()) {
            EndProgram();
            return;
        }
        PollAnyInput();
    }
    while (InputInstance && InputInstance->keyHit()) {
    }
}

void WAITMOUSEBUTTON() {
    // The first loop waits for the pen to lift without polling. Only the second loop calls
    // PollAnyInput.
    while (InputInstance && InputInstance->touchButton()) {
    }
    while (InputInstance && !InputInstance->touchButton()) PollAnyInput();
}
