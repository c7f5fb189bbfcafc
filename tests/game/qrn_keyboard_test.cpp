// The on-screen keyboard driven by input scripts: names typed with the stick
// and B, shift and caps lock, the repeat of held controls, the restricted
// mode, Enter and Esc, and the frames it shows.
#include "game/qrn_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/frame_commands.h"
#include "core/string_functions.h"
#include "game/qrn_screen_save.h"
#include "graphics/drawing_commands.h"
#include "tests/files/ends_with_error.h"
#include "tests/game/qrn_started.h"
#include "tests/game/text_of.h"
#include "tests/game/qrn_widget_model.h"

namespace {

using qrn::Press;
using qrn::Presses;
using qrn::RunScript;
using Keys = std::vector<Press>;

constexpr double Background = 0x305070;
// After a press: room for two pauses and a few frames.
constexpr int Gap = 410;


Keys Join(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// From the start key "a" (15) to Enter (39): through del (13) and "}" (27).
const Keys AToEnter = {"LEFT", "LEFT", "DOWN", "DOWN", "B"};

class QrnKeyboard : public qrn::Started {
protected:
    void SetUp() override {
        Started::SetUp();
        DRAWRECT(0, 0, 320, 240, Background);
        QrnSaveScreen();
    }
    // Runs the keyboard through a sequence of presses.
    std::string type(const Keys& presses, double restrict = 1, double maxLength = 10, double tabKey = 0,
                     double firstStyle = 1) {
        RunScript(Presses(presses, Gap));
        return Str(QrnKeyboardInput(restrict, maxLength, tabKey, firstStyle));
    }
};

TEST_F(QrnKeyboard, NameTypedWithTheStickAndB) {
    // B (16), o (33), b (16), then Enter; the first letter comes capital.
    const Keys presses = {"RIGHT", "B", "DOWN", "RIGHT", "RIGHT", "RIGHT", "B", "UP", "LEFT", "LEFT", "LEFT", "B",
                          "LEFT",  "LEFT", "LEFT", "DOWN", "DOWN", "B"};
    EXPECT_EQ(type(presses), "Bob");
}

TEST_F(QrnKeyboard, ShiftIsOneShotAndCapsLockStays) {
    // a a, CapsL (28: a, Esc, CapsL by left, down) a a, CapsL off, a, Shift
    // (40) a a, Shift again from the right one (50) a.
    const Keys presses = {
        "B", "B",                                  // Aa
        "LEFT", "DOWN", "B", "UP", "RIGHT", "B", "B",  // caps on: AA
        "LEFT", "DOWN", "B", "UP", "RIGHT", "B",       // caps off: a
        "LEFT", "DOWN", "DOWN", "B", "UP", "UP", "RIGHT", "B", "B",  // Shift: Aa
        "DOWN", "DOWN", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT",
        "B",                                       // right Shift (41 + 9 = 50)
        "UP", "UP", "LEFT", "LEFT", "UP", "B",     // 50 -> 39 -> 26 -> 24 -> 10: "0" typed as "="
    };
    EXPECT_EQ(type(Join(presses, {"RIGHT", "RIGHT", "RIGHT", "DOWN", "DOWN", "B"}), 0, 20), "AaAAaAa=");
}

TEST_F(QrnKeyboard, HeldControlsRepeatAfterEachPause) {
    // RIGHT held 500 ms moves three keys (at once, then after each 175 ms
    // pause); B held 600 ms types twice (two pauses a character).
    const Keys presses = {{"RIGHT", 500}, "B", {"B", 600}, "LEFT", "LEFT", "LEFT", "LEFT", "LEFT", "DOWN", "DOWN", "B"};
    EXPECT_EQ(type(presses), "Ddd");
}

TEST_F(QrnKeyboard, RestrictedModeFollowsTheShiftLayer) {
    // Shift on: "1" is disabled, "-" (38) types "_". Shift off: "-" is
    // disabled, "0" (10) types.
    const Keys presses = {"UP", "B", "DOWN", "DOWN", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT",
                          "RIGHT", "RIGHT", "B", "B", "UP", "UP", "B", "RIGHT", "RIGHT", "RIGHT", "DOWN", "DOWN", "B"};
    EXPECT_EQ(type(presses), "_0");
    // Unrestricted, every key types. The cursor wraps: left from 0 to 57
    // ("*"), right from 57 to 0 (backslash), up from 0 to 51 ("<"), down
    // from the space bar (53) to 6.
    const Keys wrapping = {"UP", "LEFT", "LEFT", "B", "RIGHT", "B", "UP", "B", "RIGHT", "RIGHT", "DOWN", "B",
                           "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "DOWN", "DOWN", "B"};
    EXPECT_EQ(type(wrapping, 0), "*\\<6");
}

TEST_F(QrnKeyboard, CharacterKeysStopAtTheLimitAndTheSpaceBarAtForty) {
    // Four letters with a limit of 3, then two blanks from the space bar (53:
    // up from "a" to "1", up to ">", right).
    const Keys presses = {"B", "B", "B", "B", "UP", "UP", "RIGHT", "B", "B",
                          "RIGHT", "UP", "UP", "RIGHT", "RIGHT", "RIGHT", "B"};
    EXPECT_EQ(type(presses, 1, 3), "Aaa  ");
    // The space bar held types blanks up to 40 characters in all.
    const Keys spaces = {"B", "UP", "UP", "RIGHT", {"B", 16000}, "RIGHT", "UP", "UP", "RIGHT", "RIGHT", "RIGHT", "B"};
    EXPECT_EQ(type(spaces, 1, 0), std::string(40, ' '));
}

TEST_F(QrnKeyboard, DeleteEscapeAndEnterOnEmptyText) {
    // del on the empty text does nothing; a deleted capital leaves the
    // shift used up.
    const Keys deleting = {"LEFT", "LEFT", "B", "RIGHT", "RIGHT", "B", "LEFT", "LEFT", "B", "RIGHT", "RIGHT", "B"};
    EXPECT_EQ(type(Join(deleting, AToEnter)), "a");
    // Esc returns the empty text whatever was typed.
    EXPECT_EQ(type({"B", "B", "LEFT", "B"}), "");
    // A press shorter than a frame is not seen; Enter on the empty text.
    EXPECT_EQ(type(Join({{"B", 8}}, AToEnter)), "");
}

TEST_F(QrnKeyboard, TabKeyDoesNothingAndIsShiftAgainAfterwards) {
    const Keys presses = {"B", "DOWN", "DOWN", "LEFT", "B", "RIGHT", "B", "UP", "UP"};
    EXPECT_EQ(type(Join(presses, AToEnter), 0, 10, 1), "At");
    EXPECT_EQ(Str(QrnKeyboardKeys.at(40)->caption), "Shift ");
    EXPECT_EQ(Str(QrnKeyboardKeys.at(40)->shifted), "Shift ");
}

TEST_F(QrnKeyboard, KeyTableHoldsTheLayout) {
    const KeyboardKey& backslash = *QrnKeyboardKeys.at(0);
    EXPECT_EQ(Str(backslash.caption), "\\");
    EXPECT_EQ(Str(backslash.shifted), "|");
    EXPECT_EQ(Str(QrnKeyboardKeys.at(2)->shifted), "\"");
    EXPECT_EQ(Str(QrnKeyboardKeys.at(50)->caption), "Shift  ");
    const KeyboardKey& space = *QrnKeyboardKeys.at(53);
    EXPECT_EQ(Str(space.caption), std::string(10, ' ') + "space" + std::string(10, ' '));
    EXPECT_EQ(space.x, 38);
    EXPECT_EQ(space.y, 80);
    EXPECT_EQ(space.up, 43);
    EXPECT_EQ(space.down, 6);
    // Every key fits the keyboard's 275-pixel rows and leads to a key.
    for (int k = 0; k < 58; ++k) {
        const KeyboardKey& key = *QrnKeyboardKeys.at(k);
        EXPECT_LE(key.x + 10 + 6 * LEN(key.caption), 275) << k;
        EXPECT_GE(key.up, 0);
        EXPECT_LT(key.up, 58);
        EXPECT_GE(key.down, 0);
        EXPECT_LT(key.down, 58);
    }
    EXPECT_EQ(LEN(QrnKeyboardKeys.at(58)->caption), 0);
}

TEST_F(QrnKeyboard, BeforeTheTableIsDimensionedTheProgramEndsWithError9) {
    EXPECT_ENDS_WITH_ERROR((QrnKeyboardKeys.dim(0), QrnKeyboardInput(1, 10, 0, 1)), 9);
}

// The keyboard's frame: the saved screen, the field, the input line with
// the text and its cursor, every key in its state and the cursor's key.
qrn::Canvas KeyboardFrame(bool firstStyle, const std::string& text, int cursor, bool shift, bool restrict,
                          const char* leftShift = "Shift ") {
    qrn::Canvas c(Background);
    qrn::TextField(c, firstStyle, 15, 100, 304, 239, "", firstStyle ? 0xFFFFFF : 0x0000FF);
    c.panel(22, 108, 297, 128, 0x969696, 0xFAFAFA, 0x000000);
    c.text(text, 25, 114, 1, 1, firstStyle ? 0xFFFFFF : 0x00FF00);
    c.rect(25 + 6.0 * text.size(), 120, 6, 3, 0xFFFFFF);
    const auto usable = [&](const KeyboardKey& key) {
        return !restrict || (shift ? key.shiftAllowed : key.plainAllowed) == 1;
    };
    const auto draw = [&](int k, int state) {
        const KeyboardKey& key = *QrnKeyboardKeys.at(k);
        const std::string caption = k == 40 ? leftShift : Str(shift ? key.shifted : key.caption);
        qrn::Button(c, firstStyle, 22 + key.x, 134 + key.y, state, caption);
    };
    for (int k = 0; k < 58; ++k) draw(k, usable(*QrnKeyboardKeys.at(k)) ? 0 : 3);
    draw(cursor, usable(*QrnKeyboardKeys.at(cursor)) ? 1 : 4);
    return c;
}

TEST_F(QrnKeyboard, ShowsTheKeyboardInBothStyles) {
    // "B", then Enter: the last frame has the cursor on Enter, shift off and
    // the restricted keys disabled.
    const Keys presses = {"RIGHT", "B", "LEFT", "LEFT", "LEFT", "DOWN", "DOWN", "B"};
    for (bool firstStyle : {true, false}) {
        SCOPED_TRACE(firstStyle ? "first style" : "second style");
        EXPECT_EQ(type(presses, 1, 10, 0, firstStyle ? 1 : 0), "B");
        qrn::ExpectFrame(sim::ShownFrame(), KeyboardFrame(firstStyle, "B", 39, false, true));
    }
    // Unrestricted with the tab key, still on the first key: all keys usable
    // and the shifted layer showing.
    RunScript(Presses({"LEFT", "B"}, Gap));
    EXPECT_EQ(Str(QrnKeyboardInput(0, 10, 1, 1)), "");
    qrn::ExpectFrame(sim::ShownFrame(), KeyboardFrame(true, "", 14, true, false, "Tab   "));
}

}  // namespace
