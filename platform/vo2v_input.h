// The hand-held's input: the GPIO button word turned into one joystick with
// axes and buttons and into PC key codes and characters, and the touch
// screen read and calibrated into a pointer position.
#pragma once

#include <cstdint>

// One joystick as DirectInput reports it. Fields the buttons do not drive
// read as no input: axes, sliders and buttons 0, point-of-view values -1.
struct JoystickState {
    int32_t X = 0, Y = 0, Z = 0, RX = 0, RY = 0, RZ = 0;
    int32_t sliders[2] = {0, 0};
    int32_t pov[4] = {-1, -1, -1, -1};  // hundredths of a degree, 0 up
    uint8_t buttons[32] = {};
};

struct MouseState {
    uint16_t button1 = 0;  // pen down
    uint16_t button2 = 0;
    uint16_t button3 = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t dwheel = 0;
};

// Raw panel values to screen pixels: x = (c2 + c0 × raw x) / c6 and
// y = (c5 + c4 × raw y) / c6 (a shift by 16 when c6 is 65536).
struct TouchCalibration {
    int32_t c[7] = {6203, 0, -1501397, 0, -4200, 16132680, 65536};

    int32_t screenX(uint16_t rawX) const { return apply(c[2], c[0], rawX); }
    int32_t screenY(uint16_t rawY) const { return apply(c[5], c[4], rawY); }

private:
    int32_t apply(int32_t offset, int32_t factor, uint16_t raw) const;
};

// Reads a calibration file: its first 200 bytes, split at blanks, seven
// numbers. False (and the calibration unchanged) when the file is missing,
// holds fewer than seven numbers or a divisor of 0.
bool ReadTouchCalibration(const char* path, TouchCalibration& calibration);

// Joystick buttons as the hand-held's controls drive them.
enum JoystickButton {
    ButtonA = 0, ButtonB = 1, ButtonX = 2, ButtonY = 3, ButtonClick = 4, ButtonStart = 5, ButtonSelect = 6,
    ButtonVolumeDown = 7, ButtonVolumeUp = 8, ButtonL = 9, ButtonR = 10,
};

// Whether the PC key code (DirectInput numbering) is down for the joystick
// state; codes the hand-held has no control for, and codes outside 0..255,
// never are.
int KeyCodeDown(const JoystickState& joystick, int code);

class Vo2vInput {
public:
    static constexpr int TouchFilterPixels = 15;
    static constexpr int TouchSamples = 9;

    Vo2vInput() = default;
    Vo2vInput(const Vo2vInput&) = delete;
    Vo2vInput& operator=(const Vo2vInput&) = delete;

    // Opens the button and touch devices and reads the calibration.
    void open();
    // Closes the devices that are open.
    void close();
    // Reads the button word.
    void poll();
    // The joystick from the last button word; 1.
    int joystickState(JoystickState& state, int joystick) const;
    // "VO2V" for the one joystick, else the empty text (5 bytes at most).
    void joystickName(char* buffer, int joystick) const;
    void joystickEffect(int, double, double, double) {}
    // Reads and calibrates the touch screen into the record: 1, or 0 when
    // the device is missing, a read fails or the pen goes up while sampling.
    int touchState(MouseState& state);
    // 1 while the pen (or another mouse button) is down.
    int touchButton();
    // The character of a key code: backspace 8, line end 10, else the code
    // itself; 0 for modifiers and other control codes.
    static int keyCodeToChar(int code);
    // A newly pressed key character, 0 when none (a held control reports its
    // character once).
    int nextKeyChar();
    int keyHit();

    int32_t touchX = 100;
    int32_t touchY = 100;
    uint32_t buttonBits = 0;
    int32_t gpioFd = -1;  // -1 while not open
    int32_t touchFd = -1;
    uint8_t pointerVisible = 0;
    int32_t joystickCount = 0;
    uint8_t sampleTouch = 1;
    int16_t lastX = 0;
    int16_t lastY = 0;
    int16_t lastWheel = 0;
    TouchCalibration calibration;
};

extern Vo2vInput* InputInstance;
// The last character nextKeyChar reported.
extern uint8_t LastKeyChar;
