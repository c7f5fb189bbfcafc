/*
 * Reads the hand-held's controls from two device files. poll stores the GPIO button word in
 * buttonBits, joystickState turns that word into axes and a button array, and nextKeyChar looks up
 * fixed key codes in that array to give one character per press. The touch device yields 16-byte
 * events whose raw coordinates TouchCalibration turns into pixels, using seven numbers read from
 * the pointer calibration file. open comes first; close leaves both descriptors at -1.
 */
#include "platform/vo2v_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/seam.h"

Vo2vInput* InputInstance = nullptr;
// The character nextKeyChar last saw, or 0; the same character is reported again only after it has
// changed.
uint8_t LastKeyChar = 0;

namespace {

// Button word bits.
enum : uint32_t {
    // The eight direction bits run from up through left, down and right, one bit per compass
    // point.
    BitUp = 1u << 0, BitUpLeft = 1u << 1, BitLeft = 1u << 2, BitDownLeft = 1u << 3, BitDown = 1u << 4,
    BitDownRight = 1u << 5, BitRight = 1u << 6, BitUpRight = 1u << 7, BitStart = 1u << 8, BitSelect = 1u << 9,
    BitL = 1u << 10, BitR = 1u << 11, BitA = 1u << 12, BitB = 1u << 13, BitX = 1u << 14, BitY = 1u << 15,
    BitVolumeUp = 1u << 16, BitVolumeDown = 1u << 17, BitClick = 1u << 18,
};

// The GPIO bit of each joystick button 0..10.
constexpr uint32_t ButtonBits[] = {BitA, BitB, BitX, BitY, BitClick, BitStart, BitSelect, BitVolumeDown,
                                   BitVolumeUp, BitL, BitR};

constexpr int32_t AxisFull = 32767;
constexpr size_t TouchEventSize = 16;
constexpr size_t CalibrationFileBytes = 200;

// Gives 1 when any of the given bits is set.
int Bit(uint32_t word, uint32_t bits) { return (word & bits) != 0 ? 1 : 0; }

struct TouchEvent {
    uint16_t pressure;
    uint16_t rawX;
    uint16_t rawY;
};

// One 16-byte event from the touch device.
bool ReadTouchEvent(int fd, TouchEvent& event) {
    uint8_t bytes[TouchEventSize];
    if (seam::ReadDevice(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) return false;
    // Only the first six bytes are used, copied in the machine's own byte order.
    std::memcpy(&event.pressure, bytes, 2);
    std::memcpy(&event.rawX, bytes + 2, 2);
    std::memcpy(&event.rawY, bytes + 4, 2);
    return true;
}

}  // namespace

// The result is (offset + factor × raw) / c[6], computed in 64 bits; a divisor of 65536 uses a
// shift. For example, factor 20480 and raw 1000 give 20480000 >> 16 = 312. A zero divisor gives 0.
int32_t TouchCalibration::apply(int32_t offset, int32_t factor, uint16_t raw) const {
    const int64_t value = int64_t{offset} + int64_t{factor} * raw;
    if (c[6] == 65536) return static_cast<int32_t>(value >> 16);
    return c[6] != 0 ? static_cast<int32_t>(value / c[6]) : 0;
}

bool ReadTouchCalibration(const char* path, TouchCalibration& calibration) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char text[CalibrationFileBytes + 1] = {};
    // At most 200 bytes are read, and anything after them is ignored.
    const size_t length = std::fread(text, 1, CalibrationFileBytes, file);
    std::fclose(file);
    text[length] = '\0';

    TouchCalibration read;
    int count = 0;
    // Tokens split on spaces and tabs only. atoi takes the number off the front of a token, so a
    // trailing newline does no harm, and a non-number counts as 0.
    for (char* piece = std::strtok(text, " \t"); piece != nullptr && count < 7; piece = std::strtok(nullptr, " \t")) {
        read.c[count++] = std::atoi(piece);
    }
    // Fewer than seven numbers, or a zero seventh number, leaves the caller's calibration
    // unchanged.
    if (count < 7 || read.c[6] == 0) return false;
    calibration = read;
    return true;
}

void Vo2vInput::open() {
    joystickCount = 1;
    gpioFd = seam::OpenDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
    touchFd = seam::OpenDevice("/dev/touchscreen/wm97xx", O_RDONLY | O_NOCTTY);
    if (gpioFd < 0) std::puts("GPIO device not present");
    if (touchFd < 0) {
        std::puts("wm97xx device not present\n");
    } else {
        // The calibration is read only when the touch device opened and the file exists; otherwise
        // calibration keeps whatever it held.
        const std::string path = seam::DevicePath("/etc/pointercal");
        struct stat status;
        if (stat(path.c_str(), &status) == 0) ReadTouchCalibration(path.c_str(), calibration);
    }
    buttonBits = 0;
}

void Vo2vInput::close() {
    pointerVisible = 1;
    if (gpioFd >= 0) seam::CloseDevice(gpioFd);
    if (touchFd >= 0) seam::CloseDevice(touchFd);
    // Resetting to -1 makes a second close close nothing.
    gpioFd = -1;
    touchFd = -1;
}

void Vo2vInput::poll() {
    uint32_t word = 0;
    // A failed or short read counts as no button pressed; this includes reads after close, when
    // the descriptor is -1.
    if (seam::ReadDevice(gpioFd, &word, sizeof word) != static_cast<ssize_t>(sizeof word)) {
        std::puts("GPIO READ ERROR");
        word = 0;
    }
    buttonBits = word;
}

// The joystick index is ignored, so every index reads the same buttons.
int Vo2vInput::joystickState(JoystickState& state, int) const {
    const uint32_t word = buttonBits;
    const int right = Bit(word, BitDownRight | BitRight | BitUpRight);
    const int left = Bit(word, BitUpLeft | BitLeft | BitDownLeft);
    const int down = Bit(word, BitDownLeft | BitDown | BitDownRight);
    const int up = Bit(word, BitUp | BitUpLeft | BitUpRight);
    int h = right - left, v = down - up;
    // For example, up-right together with up gives h 1 and v -1 at first; then the up bit clears
    // h, and nothing clears v, so the stick reads pure up (Y = -32767).
    if (h != 0 && v != 0) {
        // A diagonal bit together with a pure direction is that direction.
        if (Bit(word, BitUp | BitDown)) h = 0;
        if (Bit(word, BitLeft | BitRight)) v = 0;
    }
    // Resetting first leaves every axis and button not set below at its default.
    state = JoystickState();
    state.X = AxisFull * h;
    state.Y = AxisFull * v;
    state.RX = AxisFull * (Bit(word, BitR) - Bit(word, BitL));
    state.RZ = AxisFull * (Bit(word, BitVolumeDown) - Bit(word, BitVolumeUp));
    // The button order follows ButtonBits: A, B, X, Y, click, start, select, volume down, volume
    // up, L, R.
    for (size_t i = 0; i < sizeof ButtonBits / sizeof ButtonBits[0]; ++i) {
        state.buttons[i] = static_cast<uint8_t>(Bit(word, ButtonBits[i]));
    }
    return 1;
}

void Vo2vInput::joystickName(char* buffer, int joystick) const {
    // Only index 0 exists, since open sets one joystick. The buffer needs room for "VO2V" and its
    // terminator.
    std::strcpy(buffer, joystick >= 0 && joystick < joystickCount ? "VO2V" : "");
}

int Vo2vInput::touchState(MouseState& state) {
    if (touchFd < 0) {
        state = MouseState();
        return 0;
    }
    TouchEvent event;
    if (!ReadTouchEvent(touchFd, event)) return 0;
    // wasDown comes from the state the caller passed in, so the same MouseState should be passed
    // on every call.
    const bool wasDown = state.button1 != 0;
    state.button2 = 0;
    state.button3 = 0;
    state.dwheel = 0;
    state.button1 = event.pressure != 0 ? 1 : 0;
    // A lift, or sampling turned off, updates the button but keeps the last position.
    if (event.pressure == 0 || sampleTouch == 0) return 1;

    // The event and up to eight more; while the pen was already down, a
    // sample that jumps more than the filter distance is dropped.
    int64_t sumX = 0, sumY = 0;
    int samples = 0;
    for (int attempt = 0; attempt < TouchSamples; ++attempt) {
        if (attempt > 0 && !ReadTouchEvent(touchFd, event)) continue;
        // A lift during sampling returns 0 at once, without moving the position.
        if (event.pressure == 0) return 0;
        const int32_t x = calibration.screenX(event.rawX), y = calibration.screenY(event.rawY);
        if (wasDown && (std::llabs(int64_t{x} - touchX) > TouchFilterPixels ||
                        std::llabs(int64_t{y} - touchY) > TouchFilterPixels)) {
            continue;
        }
        sumX += x;
        sumY += y;
        ++samples;
    }
    // When every sample was dropped as a jump, the position stays where it was.
    if (samples == 0) return 1;
    const int64_t ax = sumX / samples, ay = sumY / samples;
    // An average outside the 320 × 240 screen leaves the position and dx, dy untouched.
    if (ax >= 0 && ax <= 319 && ay >= 0 && ay <= 239) {
        state.dx = static_cast<int16_t>(ax - lastX);
        state.dy = static_cast<int16_t>(ay - lastY);
        touchX = lastX = static_cast<int16_t>(ax);
        touchY = lastY = static_cast<int16_t>(ay);
        lastWheel = state.dwheel;
    }
    return 1;
}

int Vo2vInput::touchButton() {
    MouseState state;
    // This reads, and so uses up, touch events that a touchState call would otherwise get.
    touchState(state);
    return state.button1 != 0 || state.button2 != 0 || state.button3 != 0 ? 1 : 0;
}

int Vo2vInput::keyCodeToChar(int code) {
    int c = code;
    switch (code) {
        case 14: c = 8; break;
        case 28: case 156: c = 10; break;
        case 29: case 42: case 54: case 56: case 58: case 69: case 221: c = 0; break;
        default: break;
    }
    // Codes are mapped first: 14 → 8, 28 or 156 → 10, and the listed modifier codes → 0. Then any
    // result below 32 other than 8 or 10 becomes 0; so 30 gives 0, while 57 comes back as 57.
    return c < 32 && c != 8 && c != 10 ? 0 : c;
}

int KeyCodeDown(const JoystickState& joystick, int code) {
    const uint8_t* b = joystick.buttons;
    switch (code) {
        // Code 1 needs both volume buttons held at once.
        case 1: return b[ButtonVolumeDown] && b[ButtonVolumeUp] ? 1 : 0;
        case 15: return b[ButtonSelect] ? 1 : 0;
        case 17: case 58: return b[ButtonY] ? 1 : 0;
        case 28: return b[ButtonStart] ? 1 : 0;
        case 29: case 31: return b[ButtonX] ? 1 : 0;
        case 30: case 44: return b[ButtonA] ? 1 : 0;
        case 32: case 45: return b[ButtonB] ? 1 : 0;
        case 42: return b[ButtonL] ? 1 : 0;
        case 54: return b[ButtonR] ? 1 : 0;
        case 57: return b[ButtonClick] ? 1 : 0;
        // The arrow codes read the stick axes, which joystickState has already resolved from
        // diagonals.
        case 200: return joystick.Y < 0 ? 1 : 0;
        case 201: return b[ButtonVolumeUp] ? 1 : 0;
        case 203: return joystick.X < 0 ? 1 : 0;
        case 205: return joystick.X > 0 ? 1 : 0;
        case 208: return joystick.Y > 0 ? 1 : 0;
        case 209: return b[ButtonVolumeDown] ? 1 : 0;
        default: return 0;
    }
}

int Vo2vInput::nextKeyChar() {
    poll();
    JoystickState joystick;
    joystickState(joystick, 0);
    int character = 0;
    // Codes are tried in ascending order; the first one held that maps to a non-zero character
    // wins, and held codes that map to 0 are passed over.
    for (int code = 0; code < 255 && character == 0; ++code) {
        if (KeyCodeDown(joystick, code)) character = keyCodeToChar(code);
    }
    if ((joystick.buttons[ButtonL] || joystick.buttons[ButtonR]) && character >= 'a' && character <= 'z') {
        character -= 'a' - 'A';
    }
    // A held button gives its character once. Releasing it resets LastKeyChar to 0, which lets the
    // next press through.
    if (character == LastKeyChar) return 0;
    LastKeyChar = static_cast<uint8_t>(character);
    return character;
}

// This calls nextKeyChar, so a hit is used up and the same press is not reported again.
int Vo2vInput::keyHit() { return nextKeyChar() != 0 ? 1 : 0; }
