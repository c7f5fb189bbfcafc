/*
 * Sets up the collection and tracks the keys. QrnInit loads the font, fills the control codes and
 * builds the on-screen keyboard, in that order. Each QrnUpdateKeys call compares KEYSTATE for
 * codes 0..255 with QrnKeyDown from the previous call and writes the edge into QrnKeyState, so
 * callers update once per frame and read the states afterwards. QrnResetKeys clears both arrays,
 * and the waits busy-loop without drawing frames.
 */
#include "game/qrn_keys.h"

#include "core/frame_commands.h"
#include "core/number_conversion.h"
#include "game/qrn_font.h"
#include "game/qrn_keyboard.h"
#include "platform/input_commands.h"

NumberArray QrnKeyDown;
NumberArray QrnKeyState;

double QrnCodeNone = 0;
double QrnCodeEsc = 0;
double QrnCodeVolumeDown = 0;
double QrnCodeVolumeUp = 0;
double QrnCodeSelect = 0;
double QrnCodeStart = 0;
double QrnCodeR = 0;
double QrnCodeL = 0;
double QrnCodeY = 0;
double QrnCodeX = 0;
double QrnCodeB = 0;
double QrnCodeA = 0;
double QrnCodeRight = 0;
double QrnCodeLeft = 0;
double QrnCodeDown = 0;
double QrnCodeUp = 0;
double QrnCodeClick = 0;

double QrnUsePointer = 0;
DynString QrnBanner = "QRN routine collection v.1.09 del 27/11/2007";

namespace {

constexpr int KeyCodeCount = 256;

}  // namespace

// Any non-zero usePointer is stored as 1, the value the dialogs test.
double QrnInit(double usePointer) {
    if (usePointer != 0) {
        QrnUsePointer = 1;
        SHOWPOINTER(1);
    } else {
        QrnUsePointer = 0;
    }
    QrnLoadFont();
    QrnSetKeyCodes();
    QrnBuildKeyboard();
    return 0;
}

double QrnSetKeyCodes() {
    QrnCodeNone = 0;
    QrnCodeEsc = 1;
    QrnCodeVolumeDown = 209;
    QrnCodeVolumeUp = 201;
    QrnCodeSelect = 15;
    QrnCodeStart = 28;
    QrnCodeR = 54;
    QrnCodeL = 42;
    QrnCodeY = 17;
    QrnCodeX = 31;
    QrnCodeB = 32;
    QrnCodeA = 30;
    QrnCodeRight = 205;
    QrnCodeLeft = 203;
    QrnCodeDown = 208;
    QrnCodeUp = 200;
    QrnCodeClick = 57;
    return 0;
}

// Trace for one code held across three updates and then released: state 2, 1, 1, then -1 on the
// release update, then 0.
double QrnUpdateKeys() {
    for (int k = 0; k < KeyCodeCount; ++k) {
        const bool down = KEYSTATE(k) != 0;
        // Both arrays are indexed 0..255 here.
        double& wasDown = *QrnKeyDown.at(k);
        double& state = *QrnKeyState.at(k);
        if (down) {
            if (wasDown != 0) {
                state = 1;
            } else {
                wasDown = 1;
                state = 2;
            }
        } else if (wasDown != 0) {
            wasDown = 0;
            state = -1;
        } else {
            state = 0;
        }
    }
    return 0;
}

double QrnKeyFlag(double code) { return *QrnKeyState.at(TruncateToInt(code)); }

double QrnResetKeys() {
    for (int k = 0; k < KeyCodeCount; ++k) {
        *QrnKeyDown.at(k) = 0;
        *QrnKeyState.at(k) = 0;
    }
    return 0;
}

double QrnWaitKeysReleased() {
    // Counts live KEYSTATE values, not tracked states, so it ends only when no code reads as down.
    int count;
    do {
        count = 0;
        for (int k = 0; k < KeyCodeCount; ++k) {
            if (KEYSTATE(k) != 0) ++count;
        }
    } while (count != 0);
    return 0;
}

double QrnWaitMouseRelease() {
    // b1 starts at 1 so that the loop reads the pointer at least once.
    double x = 0, y = 0, b1 = 1, b2 = 0;
    while (b1 != 0) READMOUSE(x, y, b1, b2);
    return 0;
}

double QrnWaitMs(double ms) {
    // Elapsed time is measured from the start, so late polls add no error; an ms of zero or less
    // returns at once.
    const double start = GETMILLISECONDS();
    double elapsed = 0;
    while (ms > elapsed) elapsed = GETMILLISECONDS() - start;
    return 0;
}
