/*
 * Drives a modal on-screen keyboard. QrnBuildKeyboard copies the constant KeyTable into
 * QrnKeyboardKeys once; QrnKeyboardInput then loops frame by frame, redrawing the saved screen,
 * the text field and every key, and reads the tracked key states kept by qrn_keys. The cursor is a
 * key index moved by the stick: left and right wrap through the index order, while up and down
 * follow each key's up and down fields. B types the key under the cursor or performs its action,
 * and each action is followed by a busy pause of QrnRepeatDelay that sets the repeat speed.
 * QrnBuildKeyboard must have run first, and the picture in QrnGrabSprite is the background.
 */
#include "game/qrn_keyboard.h"

#include "core/frame_commands.h"
#include "core/number_conversion.h"
#include "core/string_functions.h"
#include "core/string_operators.h"
#include "game/qrn_font.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "game/qrn_shapes.h"
#include "game/qrn_text.h"
#include "game/qrn_widgets.h"
#include "graphics/drawing_commands.h"

TypedArray<KeyboardKey> QrnKeyboardKeys;
double QrnRepeatDelay = 175;

namespace {

// Indices 0..57 of KeyTable and QrnKeyboardKeys; cursor wrapping uses this count.
constexpr int KeyCount = 58;
constexpr double KeyboardX = 22;
constexpr double KeyboardY = 134;
// The key the cursor starts on.
constexpr double FirstCharacterKey = 15;  // "a"
// Space presses stop adding blanks once the text holds 40 characters, whatever maxLength is.
constexpr double SpaceLimit = 40;

// Indices of the keys whose press does something other than type a caption; IsCharacterKey
// excludes them and the switch in QrnKeyboardInput acts on them.
enum ActingKey {
    KeyDelete = 13,
    KeyEsc = 14,
    KeyCapsLock = 28,
    KeyEnter = 39,
    KeyLeftShift = 40,
    KeyRightShift = 50,
    KeySpace = 53,
};

// One key as written in KeyTable; a null caption or shifted text is replaced by CHR$ in
// QrnBuildKeyboard.
struct KeyRow {
    const char* caption;
    const char* shifted;
    double x, y, plainAllowed, shiftAllowed, up, down;
};

// Index order; the backslash and the double quote are made with CHR$.
const KeyRow KeyTable[KeyCount] = {
    {nullptr, "|", 0, 0, 0, 0, 51, 14},
    {"1", "!", 19, 0, 1, 0, 52, 15},
    {"2", nullptr, 38, 0, 1, 0, 53, 16},
    {"3", "#", 57, 0, 1, 0, 53, 17},
    {"4", "$", 76, 0, 1, 0, 53, 18},
    {"5", "%", 95, 0, 1, 0, 53, 19},
    {"6", "&", 114, 0, 1, 0, 53, 20},
    {"7", "@", 133, 0, 1, 0, 53, 21},
    {"8", "(", 152, 0, 1, 0, 53, 22},
    {"9", ")", 171, 0, 1, 0, 53, 23},
    {"0", "=", 190, 0, 1, 0, 54, 24},
    {"?", "'", 209, 0, 0, 0, 55, 25},
    {"[", "^", 228, 0, 0, 0, 56, 26},
    {"del", "del", 247, 0, 1, 1, 57, 27},
    {"Esc", "Esc", 0, 20, 1, 1, 0, 28},
    {"a", "A", 31, 20, 1, 1, 1, 29},
    {"b", "B", 50, 20, 1, 1, 2, 30},
    {"c", "C", 69, 20, 1, 1, 3, 31},
    {"d", "D", 88, 20, 1, 1, 4, 32},
    {"e", "E", 107, 20, 1, 1, 5, 33},
    {"f", "F", 126, 20, 1, 1, 6, 34},
    {"g", "G", 145, 20, 1, 1, 7, 35},
    {"h", "H", 164, 20, 1, 1, 8, 36},
    {"i", "I", 183, 20, 1, 1, 9, 37},
    {"j", "J", 202, 20, 1, 1, 10, 38},
    {"]", "]", 221, 20, 0, 0, 11, 39},
    {"{", "{", 240, 20, 0, 0, 12, 39},
    {"}", "}", 259, 20, 0, 0, 13, 39},
    {"CapsL", "CapsL", 0, 40, 1, 1, 14, 40},
    {"k", "K", 43, 40, 1, 1, 15, 41},
    {"l", "L", 62, 40, 1, 1, 16, 42},
    {"m", "M", 81, 40, 1, 1, 17, 43},
    {"n", "N", 100, 40, 1, 1, 18, 44},
    {"o", "O", 119, 40, 1, 1, 19, 45},
    {"p", "P", 138, 40, 1, 1, 20, 46},
    {"q", "Q", 157, 40, 1, 1, 21, 47},
    {"r", "R", 176, 40, 1, 1, 22, 48},
    {"s", "S", 195, 40, 1, 1, 23, 49},
    {"-", "_", 214, 40, 0, 1, 24, 50},
    {"Enter", "Enter", 235, 40, 1, 1, 26, 50},
    {"Shift ", "Shift ", 0, 60, 1, 1, 28, 52},
    {"t", "T", 49, 60, 1, 1, 29, 53},
    {"u", "U", 68, 60, 1, 1, 30, 53},
    {"v", "V", 87, 60, 1, 1, 31, 53},
    {"w", "W", 106, 60, 1, 1, 32, 53},
    {"x", "X", 125, 60, 1, 1, 33, 53},
    {"y", "Y", 144, 60, 1, 1, 34, 53},
    {"z", "Z", 163, 60, 1, 1, 35, 53},
    {",", ";", 182, 60, 0, 0, 36, 54},
    {".", ":", 201, 60, 0, 0, 37, 55},
    {"Shift  ", "Shift  ", 223, 60, 1, 1, 39, 56},
    {"<", "<", 0, 80, 0, 0, 40, 0},
    {">", ">", 19, 80, 0, 0, 40, 1},
    {"          space          ", "          space          ", 38, 80, 1, 1, 43, 6},
    {"+", "+", 202, 80, 0, 0, 48, 10},
    {"-", "-", 221, 80, 0, 0, 49, 11},
    {"/", "/", 240, 80, 0, 0, 50, 12},
    {"*", "*", 259, 80, 0, 0, 50, 13},
};

// Truncates a double index, such as the cursor, to pick the key.
KeyboardKey& Key(double index) { return *QrnKeyboardKeys.at(TruncateToInt(index)); }

bool IsCharacterKey(double index) {
    return index != KeyDelete && index != KeyEsc && index != KeyCapsLock && index != KeyEnter &&
           index != KeyLeftShift && index != KeyRightShift && index != KeySpace;
}

// With restrict 1, shift 0 picks plainAllowed, while both shift 1 (next character only) and shift
// 2 (caps lock) pick shiftAllowed. Any other restrict makes every key usable.
bool Usable(double index, double restrict, double shift) {
    if (restrict != 1) return true;
    const KeyboardKey& key = Key(index);
    return (shift == 0 ? key.plainAllowed : key.shiftAllowed) == 1;
}

// Any non-zero shift shows the shifted caption. The button is placed at the key's x and y plus the
// keyboard origin, and its width comes from the caption's length.
void DrawKey(double index, double state, double shift, double firstStyle) {
    KeyboardKey& key = Key(index);
    const DynString& text = shift != 0 ? key.shifted : key.caption;
    if (firstStyle != 0) {
        QrnDrawButton(KeyboardX + key.x, KeyboardY + key.y, state, text);
    } else {
        QrnDrawButtonVariant(KeyboardX + key.x, KeyboardY + key.y, state, text);
    }
}

// Draws one complete frame; it is called once per loop pass before FLIPSCREEN, so it must start
// from the background.
void DrawKeyboard(const DynString& text, double length, double cursor, double restrict, double shift,
                  double firstStyle) {
    // Redraws the saved screen so that the last frame's keys and text do not smear.
    DRAWSPRITE(QrnGrabSprite, 0, 0);
    if (firstStyle != 0) {
        QrnDrawTextField(15, 100, 304, 239, "", 0xFFFFFF);
    } else {
        QrnDrawTextFieldVariant(15, 100, 304, 239, "", 0x0000FF);
    }
    QrnDrawPanel(22, 108, 297, 128, 0x969696, 0xFAFAFA, 0x000000);
    QrnPrint(text, 25, 114, 6, 8, 0, 0, 0, firstStyle != 0 ? 0xFFFFFF : 0x00FF00);
    // A 6 × 3 bar on the cell the next character goes into: with length 3 it sits at x 43.
    DRAWRECT(25 + 6 * length, 120, 6, 3, 0xFFFFFF);
    // Button states: 0 for a usable key, 3 for one not usable in restricted mode.
    for (int k = 0; k < KeyCount; ++k) DrawKey(k, Usable(k, restrict, shift) ? 0 : 3, shift, firstStyle);
    // The cursor key is drawn a second time over its plain button, as state 1, or as state 4 when
    // it is not usable.
    DrawKey(cursor, Usable(cursor, restrict, shift) ? 1 : 4, shift, firstStyle);
}

// True only for state 1, held since an earlier update; a code that went down in this update (state
// 2) does not count yet.
bool Held(double code) { return *QrnKeyState.at(TruncateToInt(code)) == 1; }

// Busy wait with no frames, so a held control repeats about once per QrnRepeatDelay plus one
// frame.
void Pause() { QrnWaitMs(QrnRepeatDelay); }

// Both layers of left Shift change, since DrawKey shows either one depending on shift.
void SetLeftShiftCaption(const char* caption) {
    Key(KeyLeftShift).caption = caption;
    Key(KeyLeftShift).shifted = caption;
}

}  // namespace

double QrnBuildKeyboard() {
    for (int k = 0; k < KeyCount; ++k) {
        const KeyRow& row = KeyTable[k];
        KeyboardKey& key = *QrnKeyboardKeys.at(k);
        // Row 0's caption and row 2's shifted text are null in the table and are filled by CHR$
        // here.
        key.caption = row.caption != nullptr ? DynString(row.caption) : CHR_S(92);
        key.shifted = row.shifted != nullptr ? DynString(row.shifted) : CHR_S(34);
        key.x = row.x;
        key.y = row.y;
        key.plainAllowed = row.plainAllowed;
        key.shiftAllowed = row.shiftAllowed;
        key.up = row.up;
        key.down = row.down;
    }
    return 0;
}

DynString QrnKeyboardInput(double restrict, double maxLength, double tabKey, double firstStyle) {
    DynString result;
    DynString text;
    // shift 1 shifts the next typed character only, 2 is caps lock and 0 is none; starting at 1
    // makes the first character a capital.
    double shift = 1;
    double cursor = FirstCharacterKey;
    double length = 0;
    bool running = true;

    // "Tab   " has as many characters as "Shift ", so the button keeps its width.
    if (tabKey == 1) SetLeftShiftCaption("Tab   ");
    // Waits for the press that opened the keyboard to end and clears the tracked states, so that
    // press is not read as B on the first frame.
    QrnWaitKeysReleased();
    QrnResetKeys();

    while (running) {
        QrnUpdateKeys();
        DrawKeyboard(text, length, cursor, restrict, shift, firstStyle);
        FLIPSCREEN();

        if (Held(QrnCodeLeft)) {
            // Wraps 0 to 57 here, and 57 to 0 below.
            cursor = cursor - 1 == -1 ? KeyCount - 1 : cursor - 1;
            Pause();
        }
        if (Held(QrnCodeRight)) {
            cursor = cursor + 1 == KeyCount ? 0 : cursor + 1;
            Pause();
        }
        if (Held(QrnCodeUp)) {
            // up and down come from KeyTable: up from "a" (15) goes to "1" (1), and down from the
            // space bar (53) goes to "6" (6).
            cursor = Key(cursor).up;
            Pause();
        }
        if (Held(QrnCodeDown)) {
            cursor = Key(cursor).down;
            Pause();
        }
        // Everything below runs only while B is held; in other frames the loop only moves the
        // cursor.
        if (!Held(QrnCodeB)) continue;

        if (Usable(cursor, restrict, shift)) {
            // Characters stop at maxLength; acting keys pass through to the switch.
            if (IsCharacterKey(cursor) && length < maxLength) {
                const KeyboardKey& key = Key(cursor);
                text = text + QrnChoose_S(key.caption, key.shifted, shift);
                // A one-shot shift ends after one character; caps lock (2) stays on.
                if (shift == 1) shift = 0;
                length += 1;
            }
            Pause();
        }
        // The switch runs for the cursor key whatever Usable returned.
        switch (TruncateToInt(cursor)) {
            case KeyDelete:
                if (length > 0) {
                    length -= 1;
                    // Keeps the first length characters, dropping the last one: "abc" becomes
                    // "ab".
                    text = MID_S(text, 0, length);
                }
                break;
            case KeyEsc: running = false; break;
            // 0 becomes 2, and 1 or 2 becomes 0, so caps lock also cancels a pending one-shot
            // shift.
            case KeyCapsLock: shift = shift == 0 ? 2 : 0; break;
            case KeyEnter:
                result = text;
                running = false;
                break;
            case KeyLeftShift:
                // In Tab mode, left Shift does nothing.
                if (tabKey != 1) shift = 1;
                break;
            case KeyRightShift: shift = 1; break;
            case KeySpace:
                if (length < SpaceLimit) {
                    text = text + " ";
                    length += 1;
                }
                break;
            default: break;
        }
        // A second pause follows every B press, so a typed character waits two delays before it
        // repeats.
        Pause();
    }

    // Restores the caption so that later calls without tabKey show Shift again.
    if (tabKey == 1) SetLeftShiftCaption("Shift ");
    QrnWaitKeysReleased();
    QrnResetKeys();
    return result;
}
