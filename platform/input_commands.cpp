/*
 * Maps the BASIC input commands onto the input object, and each command returns zeros or "" when
 * that object is missing. Joystick queries go through Joystick, which fills a state for the masked
 * joystick number. Axes are scaled into -1..1 and the hat into -1, 0 or 1. Mouse queries go
 * through ReadTouch, which carries the previous pen state into each read and stores the new one
 * afterwards. READMOUSE and ReadPointer also clamp the stored pointer position to the screen.
 */
#include "platform/input_commands.h"

#include <algorithm>

#include "core/number_conversion.h"
#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_input.h"

namespace {

constexpr double AxisFull = 32767.0;
constexpr int NameBufferSize = 256;

// Only the low 8 bits of the truncated number are kept: 257 becomes 1 and -1 becomes 255.
int JoystickNumber(double joystick) { return TruncateToInt(joystick) & 0xFF; }

// The joystick from the last button word, with the fields the buttons do not
// drive reading as no input.
JoystickState Joystick(double joystick) {
    // Without an input object, the default-constructed state is returned.
    JoystickState state;
    if (InputInstance) InputInstance->joystickState(state, JoystickNumber(joystick));
    return state;
}

// An axis value of 16384 gives about 0.5. A value of -32768 gives about -1.00003, which is clamped
// to -1.
double Axis(int32_t value) { return std::clamp(value / AxisFull, -1.0, 1.0); }

// The pen state of the last touch read: the jump filter of the touch screen
// applies while the pen stays down from one read to the next.
uint16_t PenWasDown = 0;

// One touch read into a record whose movement starts at 0.
int ReadTouch(MouseState& state) {
    // The record is cleared so the movement fields start at 0, and the previous pen state is
    // passed in to the read.
    state = MouseState();
    state.button1 = PenWasDown;
    const int result = InputInstance->touchState(state);
    PenWasDown = state.button1;
    return result;
}

}  // namespace

double KEYSTATE(double code) {
    if (!InputInstance) return 0.0;
    InputInstance->poll();
    JoystickState joystick;
    InputInstance->joystickState(joystick, 0);
    // The code, masked to 0..255, is tested against joystick 0's state from the poll just made.
    return KeyCodeDown(joystick, TruncateToInt(code) & 0xFF) ? 1.0 : 0.0;
}

DynString READKEY_S() {
    const int c = InputInstance ? InputInstance->nextKeyChar() : 0;
    if (c == 0) return DynString("");
    const char text[2] = {static_cast<char>(c), '\0'};
    return DynString(text);
}

double JOYBUTTON(double joystick, double button) {
    const int b = TruncateToInt(button);
    // Only indices 0..31 reach the button array; 32 or -1 give 0.
    if (b < 0 || b >= 32) return 0.0;
    return Joystick(joystick).buttons[b];
}

double JOYX(double joystick) { return Axis(Joystick(joystick).X); }
double JOYY(double joystick) { return Axis(Joystick(joystick).Y); }
double JOYZ(double joystick) { return Axis(Joystick(joystick).Z); }
double JOYRX(double joystick) { return Axis(Joystick(joystick).RX); }
double JOYRY(double joystick) { return Axis(Joystick(joystick).RY); }
double JOYRZ(double joystick) { return Axis(Joystick(joystick).RZ); }

double JOYHATX(double joystick) {
    const int32_t pov = Joystick(joystick).pov[0];
    // Only the exact values 9000 and 27000 count. Any other hat value, including no hat, gives 0.
    return pov == 9000 ? 1.0 : pov == 27000 ? -1.0 : 0.0;
}

double JOYHATY(double joystick) {
    const int32_t pov = Joystick(joystick).pov[0];
    return pov == 0 ? -1.0 : pov == 18000 ? 1.0 : 0.0;
}

void JOYSTATE(double& x, double& y, double& b1, double& b2) {
    const JoystickState state = Joystick(0);
    // Integer division truncates toward zero, so only axis values of ±30000 or beyond give ±1. For
    // example, 29999 gives 0 and 32767 gives 1.
    x = static_cast<int>(state.X / 30000);
    y = static_cast<int>(state.Y / 30000);
    b1 = state.buttons[0];
    b2 = state.buttons[1];
}

DynString JOYNAME_S(double joystick) {
    // The buffer is zero-filled, so a name that is never written reads as "".
    char name[NameBufferSize] = {};
    if (InputInstance) InputInstance->joystickName(name, JoystickNumber(joystick));
    return DynString(name);
}

double JOYCOUNT() { return InputInstance ? InputInstance->joystickCount : 0.0; }

void JOYEFFECT(double joystick, double strength1, double strength2, double strength3) {
    if (InputInstance) InputInstance->joystickEffect(JoystickNumber(joystick), strength1, strength2, strength3);
}

bool ReadPointer(double& x, double& y, double& b1, double& b2) {
    if (!InputInstance) return false;
    MouseState state;
    // The read's result is ignored here; the position comes from the input object's touchX and
    // touchY.
    ReadTouch(state);
    Vo2vInput& input = *InputInstance;
    if (DeviceInstance) {
        // The clamp is written back into the input object. Example: with width 320, a touchX of
        // 400 is stored as 319.
        if (input.touchX >= DeviceInstance->width) input.touchX = DeviceInstance->width - 1;
        if (input.touchY >= DeviceInstance->height) input.touchY = DeviceInstance->height - 1;
    }
    if (input.touchX < 0) input.touchX = 0;
    if (input.touchY < 0) input.touchY = 0;
    x = input.touchX;
    y = input.touchY;
    b1 = state.button1 != 0 ? 1.0 : 0.0;
    b2 = state.button2 != 0 ? 1.0 : 0.0;
    return true;
}

void READMOUSE(double& x, double& y, double& b1, double& b2) {
    if (!ReadPointer(x, y, b1, b2)) x = y = b1 = b2 = 0.0;
}

double MOUSEVALUE(double n) {
    if (!InputInstance) return 0.0;
    MouseState state;
    if (!ReadTouch(state)) return 0.0;
    switch (TruncateToInt(n)) {
        case 0: return state.dx;
        case 1: return state.dy;
        case 2: return state.dwheel;
        case 3: return state.button1 != 0 ? 1.0 : 0.0;
        case 4: return state.button2 != 0 ? 1.0 : 0.0;
        case 5: return state.button3 != 0 ? 1.0 : 0.0;
        default: return 0.0;
    }
}

void SHOWPOINTER(double on) {
    if (InputInstance) InputInstance->pointerVisible = on != 0.0 ? 1 : 0;
}

void SETMOUSEPOSITION(double x, double y) {
    if (!InputInstance) return;
    // The values are truncated and stored unclamped. The next ReadPointer clamps them.
    InputInstance->touchX = TruncateToInt(x);
    InputInstance->touchY = TruncateToInt(y);
}
