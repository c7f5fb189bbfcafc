// The input commands on the simulated hand-held: buttons and touches set
// directly or by an input script on the virtual clock.
#include "platform/input_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "platform/input_waits.h"
#include "platform/line_input.h"
#include "sim/gpio_buttons.h"
#include "tests/support/started_runtime.h"
#include "tests/support/temp_dir.h"

namespace {

using sim::GpioButtons;

// Fixture for the input commands on the started runtime; tests drive the simulated buttons and pen
// directly or through timed input scripts.
class InputCommands : public started::StartedRuntime {
protected:
    // The base setup runs first, so the runtime is started before the input device is touched;
    // reading the key character then leaves no character pending for READKEY$.
    void SetUp() override {
        StartedRuntime::SetUp();
        InputInstance->nextKeyChar();  // no key character seen yet
    }

    // ASSERT_TRUE in a void helper returns only from the helper, so a script that fails to parse
    // fails the test with the parser's message, but the calling test body still goes on.
    static void RunScript(const std::string& script) {
        std::string error;
        ASSERT_TRUE(sim::RunInputScript(script, &error)) << error;
    }
};

// The code is truncated and taken modulo 256, so 284 and 28.9 both read as 28. One button can
// answer several codes (B for 32 and 45, up-left for 200 and 203 but not 205), and code 1 reads
// down only when both volume buttons are held.
TEST_F(InputCommands, KeyStateReadsTheButtonsThroughTheKeyCodeMap) {
    const struct {
        uint32_t buttons;
        double code;
        double down;
    } cases[] = {
        {GpioButtons::kStart, 28, 1},
        {GpioButtons::kStart, 284, 1},  // modulo 256
        {GpioButtons::kStart, 28.9, 1},
        {0, 28, 0},
        {GpioButtons::kVolumeUp, 1, 0},
        {GpioButtons::kVolumeUp | GpioButtons::kVolumeDown, 1, 1},
        {GpioButtons::kVolumeUp, 201, 1},
        {GpioButtons::kB, 32, 1},
        {GpioButtons::kB, 45, 1},
        {GpioButtons::kA, 30, 1},
        {GpioButtons::kUpLeft, 200, 1},
        {GpioButtons::kUpLeft, 203, 1},
        {GpioButtons::kUpLeft, 205, 0},
        {GpioButtons::kStart | GpioButtons::kB | GpioButtons::kA, 2, 0},  // not in the map
    };
    // No poll comes between setting the buttons and KEYSTATE, so KEYSTATE reads the buttons as
    // they are now.
    for (const auto& c : cases) {
        sim::SetButtons(c.buttons);
        EXPECT_EQ(KEYSTATE(c.code), c.down) << c.code << " with buttons 0x" << std::hex << c.buttons;
    }
}

// The joystick commands read the state stored by the last poll, so clearing the buttons afterwards
// changes nothing. Up-right reads as x 1 and y -1.
TEST_F(InputCommands, JoystickCommandsReadTheLastPoll) {
    sim::SetButtons(GpioButtons::kUpRight | GpioButtons::kA | GpioButtons::kStart | GpioButtons::kR |
                    GpioButtons::kVolumeDown);
    InputInstance->poll();
    sim::SetButtons(0);  // not polled again
    EXPECT_EQ(JOYX(0), 1.0);
    EXPECT_EQ(JOYY(0), -1.0);
    EXPECT_EQ(JOYRX(0), 1.0);
    EXPECT_EQ(JOYRZ(0), 1.0);
    EXPECT_EQ(JOYZ(0), 0.0);
    EXPECT_EQ(JOYRY(0), 0.0);
    EXPECT_EQ(JOYHATX(0), 0.0);
    EXPECT_EQ(JOYHATY(0), 0.0);
    EXPECT_EQ(JOYBUTTON(0, 0), 1.0);
    EXPECT_EQ(JOYBUTTON(0, 5), 1.0);
    // Joystick 256 reads as joystick 0, and button 5.7 is truncated to 5; button numbers 32 and -1
    // read 0.
    EXPECT_EQ(JOYBUTTON(256, 5.7), 1.0);
    EXPECT_EQ(JOYBUTTON(0, 1), 0.0);
    EXPECT_EQ(JOYBUTTON(0, 31), 0.0);
    EXPECT_EQ(JOYBUTTON(0, 32), 0.0);
    EXPECT_EQ(JOYBUTTON(0, -1), 0.0);
    // JOYSTATE returns the stick axes and buttons 0 and 1: A, which is button 0, is held and
    // button 1 is not.
    double x, y, b1, b2;
    JOYSTATE(x, y, b1, b2);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, -1.0);
    EXPECT_EQ(b1, 1.0);
    EXPECT_EQ(b2, 0.0);

    // Down-left reads as x -1 and y 1. Joystick 3 reads the same axes as joystick 0, while only
    // joysticks 0 and 256 have a name.
    sim::SetButtons(GpioButtons::kDownLeft);
    InputInstance->poll();
    EXPECT_EQ(JOYX(3), -1.0);
    EXPECT_EQ(JOYY(3), 1.0);
    EXPECT_STREQ(JOYNAME_S(0).cStr(), "VO2V");
    EXPECT_STREQ(JOYNAME_S(256).cStr(), "VO2V");
    EXPECT_STREQ(JOYNAME_S(1).cStr(), "");
    EXPECT_EQ(JOYCOUNT(), 1.0);
    JOYEFFECT(0, 1, 1, 1);
}

// READKEY$ reports a held control once; it reports it again only after the control is released and
// pressed again.
TEST_F(InputCommands, ReadKeyReportsAHeldControlOnce) {
    sim::SetButtons(GpioButtons::kB);
    EXPECT_STREQ(READKEY_S().cStr(), " ");
    EXPECT_STREQ(READKEY_S().cStr(), "");
    sim::SetButtons(0);
    EXPECT_STREQ(READKEY_S().cStr(), "");
    sim::SetButtons(GpioButtons::kB);
    EXPECT_STREQ(READKEY_S().cStr(), " ");
    sim::SetButtons(GpioButtons::kStart | GpioButtons::kB);  // the lowest code wins
    EXPECT_STREQ(READKEY_S().cStr(), "\n");
}

// SETMOUSEPOSITION stores the position unclamped (touchX 500), and READMOUSE clamps it to the
// screen and writes the clamped values back: 500 becomes 319 and -7 becomes 0.
TEST_F(InputCommands, MouseCommandsFollowThePenAndKeepThePointerOnTheScreen) {
    double x, y, b1, b2;
    SETMOUSEPOSITION(500, -7);
    EXPECT_EQ(InputInstance->touchX, 500);
    READMOUSE(x, y, b1, b2);
    EXPECT_EQ(x, 319.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(b1, 0.0);
    EXPECT_EQ(InputInstance->touchX, 319);
    EXPECT_EQ(InputInstance->touchY, 0);

    sim::SetTouch(true, 10, 20);
    READMOUSE(x, y, b1, b2);
    EXPECT_EQ(x, 10.0);
    EXPECT_EQ(y, 20.0);
    EXPECT_EQ(b1, 1.0);
    EXPECT_EQ(b2, 0.0);
    EXPECT_EQ(MOUSEVALUE(3), 1.0);
    EXPECT_EQ(MOUSEVALUE(4), 0.0);
    EXPECT_EQ(MOUSEVALUE(6), 0.0);
    EXPECT_EQ(MOUSEVALUE(0), 0.0);  // no movement since the last read

    // A jump while the pen stays down is taken for noise; a small move is not.
    sim::SetTouch(true, 40, 20);
    // The jump from x 10 to 40 with the pen down is ignored. MOUSEVALUE(0) takes in the move to
    // 14, 23 without a READMOUSE, as touchY shows. After the pen lifts, a new touch at 40 is
    // accepted.
    READMOUSE(x, y, b1, b2);
    EXPECT_EQ(x, 10.0);
    sim::SetTouch(true, 14, 23);
    EXPECT_EQ(MOUSEVALUE(0), 4.0);
    EXPECT_EQ(InputInstance->touchY, 23);
    sim::SetTouch(false, 14, 23);
    READMOUSE(x, y, b1, b2);
    EXPECT_EQ(b1, 0.0);
    sim::SetTouch(true, 40, 20);
    READMOUSE(x, y, b1, b2);
    EXPECT_EQ(x, 40.0);

    // Any nonzero value shows the pointer.
    SHOWPOINTER(0.5);
    EXPECT_EQ(InputInstance->pointerVisible, 1);
    SHOWPOINTER(0);
    EXPECT_EQ(InputInstance->pointerVisible, 0);
}

// The script holds B from 30 ms to 60 ms, so WAITKEY returns within 2 ms of the press. The blitter
// count stays the same through both waits.
TEST_F(InputCommands, WaitsPollWithoutDrawingUntilTheInputComes) {
    const uint64_t blits = sim::BlitterOperations();
    const uint64_t flips = sim::RefreshCount();
    RunScript("30 hold B\n60 hold\n");
    double start = DeviceTime();
    WAITKEY();
    EXPECT_GE(DeviceTime() - start, 30.0);
    EXPECT_LT(DeviceTime() - start, 32.0);
    EXPECT_STREQ(READKEY_S().cStr(), "");  // the character that ended the wait is used up
    EXPECT_EQ(sim::BlitterOperations(), blits);

    sim::SetTouch(true, 5, 5);
    RunScript("20 untouch\n40 touch 100 100\n");
    start = DeviceTime();
    // The pen is already down when the wait starts, so the wait ends only at the new touch at 40
    // ms, after the lift at 20 ms.
    WAITMOUSEBUTTON();
    EXPECT_GE(DeviceTime() - start, 40.0);
    EXPECT_LT(DeviceTime() - start, 42.0);
    EXPECT_EQ(sim::BlitterOperations(), blits);
    EXPECT_GT(sim::RefreshCount(), flips);  // the display went on refreshing
}

// PollAnyInput returns early on a held button or a new pointer position; otherwise it makes
// fifteen passes.
TEST_F(InputCommands, PollAnyInputReturnsOnInputOrAfterFifteenPasses) {
    auto probeTime = [] {
        const double start = DeviceTime();
        PollAnyInput();
        return DeviceTime() - start;
    };
    probeTime();  // takes in the pointer as it is
    // With no new input, this duration is the baseline that the later calls are measured against.
    const double idle = probeTime();
    EXPECT_GT(idle, 15 * 0.255);  // 255 button reads a pass
    sim::SetButtons(GpioButtons::kB);
    EXPECT_LT(probeTime(), idle / 10);
    sim::SetButtons(0);
    sim::SetTouch(true, 50, 60);
    EXPECT_LT(probeTime(), idle / 10);
    // Reading an unchanged pointer again does not count as input, so all the passes are made.
    EXPECT_GT(probeTime(), idle / 2);  // the same pointer again

    SETQUITKEY(0);
    sim::SetButtons(GpioButtons::kVolumeDown | GpioButtons::kVolumeUp);
    EXPECT_LT(probeTime(), idle / 10);
    // With the quit key set to 1, both volume buttons held make PollAnyInput shut down the process
    // instead of returning.
    SETQUITKEY(1);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Flushing first and copying stdout onto stderr lets the stderr matcher see "shutdown". The
    // exit code is 0 even though ErrorValue is 5, and "went on" is never printed.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ErrorValue = 5;
            PollAnyInput();
            std::puts("went on");
        },
        testing::ExitedWithCode(0), testing::StartsWith("shutdown\n"));
}

// The INPUT line editor over a green rectangle, its frames captured by the
// input script and compared with frames drawn directly.
class LineInput : public InputCommands {
protected:
    // Every reference frame and every INPUT run draws over this same 100 by 50 rectangle, so the
    // captured frames can be compared byte for byte.
    static void DrawBackground() { DRAWRECT(0, 0, 100, 50, 0x00FF00); }

    // The frame of the background with `text` at 10, 20, as a PNG file.
    std::string Reference(const char* text, const char* name) {
        // Draws and flips the frame, then moves the virtual clock on before capturing the frame
        // that is shown.
        DrawBackground();
        DRAWTEXT(text, 10, 20);
        FLIPSCREEN();
        sim::AdvanceClock(20000);
        const std::string path = dir_ / name;
        EXPECT_TRUE(sim::CaptureShownFrame(path));
        return path;
    }

    // A file that is missing or unreadable yields an empty string, so a failed capture never
    // equals a reference.
    static std::string FileText(const std::string& path) {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
            std::fclose(file);
        }
        return text;
    }

    TempDir dir_{"vo2v_input"};
};

// B and A are pressed and released before the first capture. Captures are taken every 50 ms from
// 300 to 1500, 25 in all, and Start at 1600 ends the input.
TEST_F(LineInput, EditsTheTextOverTheScreenWithABlinkingCursor) {
    std::string script = "100 hold B\n150 hold\n200 hold A\n250 hold\n";
    std::vector<std::string> captures;
    for (int t = 300; t <= 1500; t += 50) {
        captures.push_back(dir_ / ("at" + std::to_string(t) + ".png"));
        script += std::to_string(t) + " capture " + captures.back() + "\n";
    }
    script += "1600 hold START\n";
    RunScript(script);

    DrawBackground();
    DynString text("AB");
    // INPUT is given 10.7, 20.2, yet the captures match references drawn at 10, 20. B appends a
    // space and A appends a comma.
    INPUT(text, 10.7, 20.2);
    EXPECT_STREQ(text.cStr(), "AB ,");
    EXPECT_EQ(DeviceInstance->screenSlot(3)->width, 0);  // released

    const std::string plain = FileText(Reference("AB ,", "plain.png"));
    const std::string cursor = FileText(Reference("AB ,_", "cursor.png"));
    ASSERT_NE(plain, cursor);
    int plainFrames = 0, cursorFrames = 0;
    // Every capture must equal one of the two references, and each must appear at least five
    // times, so the cursor both shows and hides while the text is edited.
    for (const std::string& capture : captures) {
        const std::string frame = FileText(capture);
        plainFrames += frame == plain;
        cursorFrames += frame == cursor;
        EXPECT_TRUE(frame == plain || frame == cursor) << capture;
    }
    EXPECT_GE(plainFrames, 5);
    EXPECT_GE(cursorFrames, 5);
}

TEST_F(LineInput, NumberFormAndFileNamePrompt) {
    RunScript("50 hold CLICK\n100 hold\n150 hold CLICK\n200 hold\n250 hold UP\n300 hold\n350 hold START\n"
              "400 hold\n");
    double value = -1;
    INPUT(value, 0, 0);
    EXPECT_EQ(value, 99.0);  // "99" and the character of the stick
    sim::AdvanceClock(100000);  // to the end of the script

    // With only Start pressed, the number form reads 0.
    RunScript("50 hold START\n100 hold\n");
    INPUT(value, 0, 0);
    EXPECT_EQ(value, 0.0);
    sim::AdvanceClock(100000);

    EXPECT_STREQ(READKEY_S().cStr(), "");  // Start released
    sim::SetButtons(GpioButtons::kStart);
    EXPECT_STREQ(PROMPTFILENAME_S().cStr(), "File:");
}

}  // namespace
