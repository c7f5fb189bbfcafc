// Key edges over frames, the set-up and the waiting routines, on the
// virtual clock.
#include "game/qrn_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_commands.h"
#include "platform/vo2v_input.h"
#include "tests/files/ends_with_error.h"
#include "tests/game/qrn_started.h"

namespace {

using qrn::RunScript;

// Uses the base set-up as it stands; the tests drive keys through scripts and frame flips.
class QrnKeys : public qrn::Started {};

TEST_F(QrnKeys, HeldButtonGoesDownStaysAndGoesUpOverFrames) {
    // B from 10 ms to 60 ms: down at the updates of frames 1 to 3. A and the
    // stick stay up throughout.
    RunScript("10 hold B\n60 hold\n");
    std::vector<double> b, a;
    for (int frame = 0; frame < 6; ++frame) {
        QrnUpdateKeys();
        b.push_back(QrnKeyFlag(QrnCodeB));
        a.push_back(QrnKeyFlag(QrnCodeA));
        FLIPSCREEN();
    }
    // Flag values: 2 on the first update that sees the button down, 1 while it stays down, -1 on
    // the first update after release, then 0.
    EXPECT_EQ(b, (std::vector<double>{0, 2, 1, 1, -1, 0}));
    EXPECT_EQ(a, (std::vector<double>(6, 0)));
}

TEST_F(QrnKeys, EachControlSetsItsOwnCode) {
    const struct {
        const char* button;
        double* code;
        double value;
    } cases[] = {{"B", &QrnCodeB, 32},       {"A", &QrnCodeA, 30},         {"UP", &QrnCodeUp, 200},
                 {"DOWN", &QrnCodeDown, 208}, {"LEFT", &QrnCodeLeft, 203}, {"RIGHT", &QrnCodeRight, 205},
                 {"START", &QrnCodeStart, 28}, {"SELECT", &QrnCodeSelect, 15}, {"L", &QrnCodeL, 42},
                 {"R", &QrnCodeR, 54},         {"X", &QrnCodeX, 31},         {"Y", &QrnCodeY, 17},
                 {"CLICK", &QrnCodeClick, 57}, {"VOLUP", &QrnCodeVolumeUp, 201},
                 {"VOLDOWN", &QrnCodeVolumeDown, 209}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(*c.code, c.value);
        RunScript(std::string("0 hold ") + c.button + "\n");
        QrnUpdateKeys();
        // Codes are compared by address, so only the held control's own flag reads 2 and every
        // other flag reads 0.
        for (const auto& other : cases) EXPECT_EQ(QrnKeyFlag(*other.code), other.code == c.code ? 2 : 0) << other.button;
        RunScript("0 hold\n");
        QrnUpdateKeys();
        EXPECT_EQ(QrnKeyFlag(*c.code), -1);
    }
    EXPECT_EQ(QrnCodeEsc, 1);
    EXPECT_EQ(QrnCodeNone, 0);
}

TEST_F(QrnKeys, SecondUpdateInOneFrameTurnsAFreshPressIntoHeld) {
    RunScript("0 hold B\n");
    QrnUpdateKeys();
    // A fractional code such as 32.9 reads the same entry as 32.
    EXPECT_EQ(QrnKeyFlag(32.9), 2);
    QrnUpdateKeys();
    EXPECT_EQ(QrnKeyFlag(32), 1);
    // Resetting clears both the flag and the QrnKeyDown entry, so a held button starts over from
    // 0.
    QrnResetKeys();
    EXPECT_EQ(QrnKeyFlag(32), 0);
    EXPECT_EQ(*QrnKeyDown.at(32), 0);
}

TEST_F(QrnKeys, CodesOutsideTheTableEndTheProgramWithError9) {
    EXPECT_ENDS_WITH_ERROR(QrnKeyFlag(256), 9);
    EXPECT_ENDS_WITH_ERROR(QrnKeyFlag(-1), 9);
    // After QrnKeyState is re-dimensioned to nothing, the next update indexes outside it and ends
    // the program the same way.
    EXPECT_ENDS_WITH_ERROR((QrnKeyState.dim(0), QrnUpdateKeys()), 9);
}

TEST_F(QrnKeys, InitSetsThePointerOnlyWhenAsked) {
    EXPECT_EQ(QrnUsePointer, 1);
    EXPECT_EQ(InputInstance->pointerVisible, 1);
    InputInstance->pointerVisible = 0;
    // QrnInit(0) turns QrnUsePointer off but leaves pointerVisible as it is, whether 0 or 1.
    QrnInit(0);
    EXPECT_EQ(QrnUsePointer, 0);
    EXPECT_EQ(InputInstance->pointerVisible, 0);
    InputInstance->pointerVisible = 1;
    QrnInit(0);
    EXPECT_EQ(InputInstance->pointerVisible, 1);
}

TEST_F(QrnKeys, WaitsLastUntilTheirConditionOrTime) {
    double start = GETMILLISECONDS();
    QrnWaitMs(0);
    QrnWaitMs(-5);
    // Zero and negative waits return without advancing the virtual clock.
    EXPECT_LT(GETMILLISECONDS() - start, 1);

    start = GETMILLISECONDS();
    QrnWaitMs(175);
    EXPECT_GE(GETMILLISECONDS() - start, 175);
    EXPECT_LT(GETMILLISECONDS() - start, 176);

    RunScript("0 hold B A\n100 hold\n");
    start = GETMILLISECONDS();
    QrnWaitKeysReleased();
    EXPECT_GE(GETMILLISECONDS() - start, 100);
    // Waiting for the release lasts until the script's release at 100 ms, plus under 2 ms.
    EXPECT_LT(GETMILLISECONDS() - start, 102);

    RunScript("0 touch 50 60\n80 untouch\n");
    start = GETMILLISECONDS();
    QrnWaitMouseRelease();
    EXPECT_GE(GETMILLISECONDS() - start, 80);
    EXPECT_LT(GETMILLISECONDS() - start, 100);
}

}  // namespace
