// The input back-end on the simulated button and touch devices: the button
// word as joystick, key codes and characters, the touch filter and the
// calibration.
#include "platform/vo2v_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sim/gpio_buttons.h"
#include "sim/harness.h"
#include "tests/graphics/picture_fixtures.h"

namespace {

using sim::GpioButtons;

// Runs the simulator on a virtual clock, so time moves only through sim::AdvanceClock. Each test
// starts with no buttons held, the pen up and LastKeyChar cleared. The input is opened with stdout
// captured, so a test can check that open printed nothing.
class InputBackEnd : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SetClockMode(sim::ClockMode::Virtual);
        sim::SetButtons(0);
        sim::SetTouch(false, 0, 0);
        LastKeyChar = 0;
        testing::internal::CaptureStdout();
        input.open();
        opened = testing::internal::GetCapturedStdout();
    }
    // Clears the simulated buttons and pen again after closing, so the next test's open does not
    // find controls or a pen left down by this one.
    void TearDown() override {
        input.close();
        sim::SetButtons(0);
        sim::SetTouch(false, 0, 0);
    }
    // Sets the button word, polls once so the input reads it into buttonBits, then reads joystick
    // 0 from what that poll read.
    JoystickState Joystick(uint32_t word) {
        sim::SetButtons(word);
        input.poll();
        JoystickState state;
        input.joystickState(state, 0);
        return state;
    }
    Vo2vInput input;
    std::string opened;
};

TEST(InputObject, ClosedDevicesHaveNoDescriptor) {
    Vo2vInput input;
    EXPECT_EQ(input.gpioFd, -1);
    EXPECT_EQ(input.touchFd, -1);
    EXPECT_EQ(input.touchX, 100);
    EXPECT_EQ(input.touchY, 100);
    EXPECT_EQ(input.sampleTouch, 1);
    // Reads of devices that are not open report nothing and touch nothing else.
    testing::internal::CaptureStdout();
    input.poll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "GPIO READ ERROR\n");
    EXPECT_EQ(input.buttonBits, 0u);
    // touchState on a closed device returns 0 and still zeroes the caller's button1 and dx. The
    // struct is filled with non-zero values first so the reset shows.
    MouseState mouse;
    mouse.button1 = 1;
    mouse.dx = 9;
    EXPECT_EQ(input.touchState(mouse), 0);
    EXPECT_EQ(mouse.button1, 0);
    EXPECT_EQ(mouse.dx, 0);
    // Closing an input that was never opened is allowed and leaves pointerVisible at 1.
    input.close();
    EXPECT_EQ(input.pointerVisible, 1);
}

TEST_F(InputBackEnd, OpenAndCloseTheDevices) {
    EXPECT_EQ(opened, "");
    EXPECT_GE(input.gpioFd, 0);
    EXPECT_GE(input.touchFd, 0);
    EXPECT_EQ(input.joystickCount, 1);
    // Eight bytes is enough for "VO2V" and its terminator. Asking for joystick 1, past the single
    // joystick, gives an empty string.
    char name[8];
    input.joystickName(name, 0);
    EXPECT_STREQ(name, "VO2V");
    input.joystickName(name, 1);
    EXPECT_STREQ(name, "");
    input.close();
    EXPECT_EQ(input.gpioFd, -1);
    EXPECT_EQ(input.touchFd, -1);
}

// A diagonal bit alone drives both axes to full scale. A pure direction held together with a
// diagonal takes that axis and zeroes the other one. Opposite directions held together cancel to
// 0.
TEST_F(InputBackEnd, ButtonWordBecomesTheJoystick) {
    const struct {
        uint32_t word;
        int32_t x, y;
    } sticks[] = {
        {GpioButtons::kUpLeft, -32767, -32767},
        {GpioButtons::kUp | GpioButtons::kUpLeft, 0, -32767},  // a pure direction wins over the diagonal
        {GpioButtons::kLeft | GpioButtons::kUpLeft, -32767, 0},
        {GpioButtons::kRight, 32767, 0},
        {GpioButtons::kDownRight, 32767, 32767},
        {GpioButtons::kUp | GpioButtons::kDown, 0, 0},
        {0, 0, 0},
    };
    for (const auto& s : sticks) {
        JoystickState state = Joystick(s.word);
        EXPECT_EQ(state.X, s.x) << std::hex << s.word;
        EXPECT_EQ(state.Y, s.y) << std::hex << s.word;
    }

    // R with volume down drives both RX and RZ to +32767, and L with volume up drives both to
    // -32767. Z is unused.
    JoystickState state = Joystick(GpioButtons::kR | GpioButtons::kVolumeDown);
    EXPECT_EQ(state.RX, 32767);
    EXPECT_EQ(state.RZ, 32767);
    state = Joystick(GpioButtons::kL | GpioButtons::kVolumeUp);
    EXPECT_EQ(state.RX, -32767);
    EXPECT_EQ(state.RZ, -32767);
    EXPECT_EQ(state.Z, 0);
    EXPECT_EQ(state.pov[0], -1);  // no hat

    // The order of this list is the order of JoystickState.buttons. The i-th bit must set exactly
    // slot i and leave the other 31 slots at 0, so no two controls share a button.
    const uint32_t buttonBits[] = {GpioButtons::kA,      GpioButtons::kB,      GpioButtons::kX,
                                   GpioButtons::kY,      GpioButtons::kClick,  GpioButtons::kStart,
                                   GpioButtons::kSelect, GpioButtons::kVolumeDown, GpioButtons::kVolumeUp,
                                   GpioButtons::kL,      GpioButtons::kR};
    // 11 is the length of buttonBits.
    for (int button = 0; button < 11; ++button) {
        state = Joystick(buttonBits[button]);
        for (int i = 0; i < 32; ++i) EXPECT_EQ(state.buttons[i], i == button ? 1 : 0) << button << " " << i;
    }
}

// One control can report more than one code: A is both 30 and 44, and X is both 29 and 31. Code 1
// needs both volume controls held.
TEST_F(InputBackEnd, KeyCodesFollowTheControls) {
    const struct {
        uint32_t word;
        int code;
    } downs[] = {
        {GpioButtons::kStart, 28},   {GpioButtons::kSelect, 15},    {GpioButtons::kA, 30},
        {GpioButtons::kA, 44},       {GpioButtons::kB, 32},         {GpioButtons::kB, 45},
        {GpioButtons::kX, 29},       {GpioButtons::kX, 31},         {GpioButtons::kY, 17},
        {GpioButtons::kY, 58},       {GpioButtons::kL, 42},         {GpioButtons::kR, 54},
        {GpioButtons::kClick, 57},   {GpioButtons::kUp, 200},       {GpioButtons::kLeft, 203},
        {GpioButtons::kRight, 205},  {GpioButtons::kDown, 208},     {GpioButtons::kVolumeUp, 201},
        {GpioButtons::kVolumeDown, 209}, {GpioButtons::kVolumeDown | GpioButtons::kVolumeUp, 1},
    };
    // Each code must be down while its control is held, and up again once a fresh poll reads an
    // empty word.
    for (const auto& d : downs) {
        JoystickState state = Joystick(d.word);
        EXPECT_EQ(KeyCodeDown(state, d.code), 1) << d.code;
        EXPECT_EQ(KeyCodeDown(Joystick(0), d.code), 0) << d.code;
    }
    // Sets the low 19 bits except up and down, so both volume controls are held and code 1 is
    // down. Codes no control reports, negative codes and codes of 256 and above still read 0.
    JoystickState all = Joystick(0x7FFFF & ~(GpioButtons::kUp | GpioButtons::kDown));
    EXPECT_EQ(KeyCodeDown(all, 1), 1);
    for (int code : {0, 2, 100, 255, 256, 284, -1, -228, -100000}) EXPECT_EQ(KeyCodeDown(all, code), 0) << code;
    // Volume down alone does not give code 1.
    EXPECT_EQ(KeyCodeDown(Joystick(GpioButtons::kVolumeDown), 1), 0);
}

TEST_F(InputBackEnd, KeyCharacters) {
    const struct {
        int code, character;
    } chars[] = {{14, 8}, {28, 10}, {156, 10}, {29, 0}, {42, 0}, {54, 0}, {56, 0},   {58, 0},
                 {69, 0}, {221, 0}, {1, 0},    {15, 0}, {31, 0}, {32, 32}, {44, 44}, {200, 200}};
    // 14 gives 8, and both 28 and 156 give 10. The codes listed with 0 give no character. 32, 44
    // and 200 come back as themselves.
    for (const auto& c : chars) EXPECT_EQ(Vo2vInput::keyCodeToChar(c.code), c.character) << c.code;

    // A held control reports its character once; the lowest code wins.
    sim::SetButtons(GpioButtons::kStart | GpioButtons::kB);
    // Start's code 28 is lower than B's codes 32 and 45, so 28 wins and its character 10 comes
    // out. Asking again while the same controls stay held gives 0, and keyHit reports nothing new.
    EXPECT_EQ(input.nextKeyChar(), 10);
    EXPECT_EQ(input.nextKeyChar(), 0);
    EXPECT_EQ(input.keyHit(), 0);
    // B was already held, but with the word changed it reports again. Its 32 is below L's 42, so
    // the character is 32.
    sim::SetButtons(GpioButtons::kL | GpioButtons::kB);
    EXPECT_EQ(input.nextKeyChar(), 32);
    sim::SetButtons(0);
    EXPECT_EQ(input.nextKeyChar(), 0);
    EXPECT_EQ(LastKeyChar, 0);
    // A control pressed after everything was released makes keyHit return 1.
    sim::SetButtons(GpioButtons::kB);
    EXPECT_EQ(input.keyHit(), 1);
    // The lowest code held is Select's 15, below Y's 17 and X's 29. Code 15 has no character, so
    // nothing comes out even though the other codes are held.
    sim::SetButtons(GpioButtons::kX | GpioButtons::kY | GpioButtons::kSelect);
    EXPECT_EQ(input.nextKeyChar(), 0);
    // Right's code 205 comes out as the character 205.
    sim::SetButtons(GpioButtons::kRight);
    EXPECT_EQ(input.nextKeyChar(), 205);
}

// The script puts the pen at 50,60, then 70,60, then 60,62, then lifts it. Each
// AdvanceClock(10000) moves on to the next entry.
TEST_F(InputBackEnd, ScriptedPenIsFilteredWhileDown) {
    std::string error;
    ASSERT_TRUE(sim::RunInputScript("0 touch 50 60\n10 touch 70 60\n20 touch 60 62\n30 untouch\n", &error)) << error;
    MouseState mouse;
    // On a first contact, with button1 clear, the sample is taken as it is. dx and dy carry the
    // absolute position 50,60, not a change from the earlier 100,100.
    ASSERT_EQ(input.touchState(mouse), 1);  // first contact: taken
    EXPECT_EQ(mouse.button1, 1);
    EXPECT_EQ(input.touchX, 50);
    EXPECT_EQ(input.touchY, 60);
    EXPECT_EQ(mouse.dx, 50);
    EXPECT_EQ(mouse.dy, 60);

    sim::AdvanceClock(10000);
    // button1 is still 1 from the last call. The sample at x 70 is 20 pixels from 50, so it is
    // dropped and touchX stays 50, yet the call still returns 1.
    ASSERT_EQ(input.touchState(mouse), 1);  // 20 pixels away while down: dropped
    EXPECT_EQ(input.touchX, 50);
    MouseState fresh;
    // The filter follows the caller's button1. A fresh MouseState makes the same far sample a
    // first contact, so touchX moves to 70.
    ASSERT_EQ(input.touchState(fresh), 1);  // the same sample on a first contact is taken
    EXPECT_EQ(input.touchX, 70);

    sim::AdvanceClock(10000);
    // The position is reset to 50,60 with the pen marked down. The sample 60,62 is 10 and 2 away,
    // close enough to take. dx and dy become the change, -10 and 2.
    mouse.button1 = 1;
    input.touchX = 50;
    input.touchY = 60;
    ASSERT_EQ(input.touchState(mouse), 1);
    EXPECT_EQ(input.touchX, 60);
    EXPECT_EQ(input.touchY, 62);
    EXPECT_EQ(mouse.dx, -10);
    EXPECT_EQ(mouse.dy, 2);

    sim::AdvanceClock(10000);
    // After the untouch entry the pen reads up, and touchX keeps the last taken x, 60.
    ASSERT_EQ(input.touchState(mouse), 1);
    EXPECT_EQ(mouse.button1, 0);
    EXPECT_EQ(input.touchButton(), 0);
    EXPECT_EQ(input.touchX, 60);
}

// A contact that maps off the screen still sets button1, but touchX stays at the earlier 100.
TEST_F(InputBackEnd, SamplingOffOrOutsideTheScreenLeavesThePointer) {
    sim::SetTouch(true, -1, 100);  // calibrates to x = -1
    MouseState mouse;
    EXPECT_EQ(input.touchState(mouse), 1);
    EXPECT_EQ(mouse.button1, 1);
    EXPECT_EQ(input.touchX, 100);
    sim::SetTouch(true, 10, 20);
    // With sampling off, an on-screen contact leaves touchX at 100, while touchButton still
    // reports the pen down.
    input.sampleTouch = 0;
    MouseState other;
    EXPECT_EQ(input.touchState(other), 1);
    EXPECT_EQ(input.touchX, 100);
    EXPECT_EQ(input.touchButton(), 1);
}

// With the default calibration, raw x 243 and raw y 3841 map to screen 0. Raw x 242, one below,
// maps to -1, off the screen, which the test above relies on.
TEST(TouchCalibrationTest, DefaultsAndSixtyFourBitArithmetic) {
    TouchCalibration defaults;
    EXPECT_EQ(defaults.screenX(243), 0);
    EXPECT_EQ(defaults.screenY(3841), 0);
    EXPECT_EQ(defaults.screenX(242), -1);
    EXPECT_EQ(defaults.screenX(3623), 320);

    // Products beyond 32 bits.
    TouchCalibration wide;
    // x = (1e6·raw - 243e6) / 12.5e6. For raw 4000 the product 4e9 does not fit in 32 bits, so 300
    // comes out only with 64-bit arithmetic. For y, c[3] is 0, so (-1e6·65535 + 2e9) / 12.5e6 =
    // -5082.8, and -5082 shows that the quotient is cut toward zero.
    const int32_t c[7] = {1000000, 0, -243000000, 0, -1000000, 2000000000, 12500000};
    for (int i = 0; i < 7; ++i) wide.c[i] = c[i];
    EXPECT_EQ(wide.screenX(4000), 300);  // (-243e6 + 4e9) / 12.5e6 = 300.56
    EXPECT_EQ(wide.screenY(65535), -5082);
}

// A file must hold seven whitespace-separated integers on one line, and a trailing newline is
// allowed. A seventh number of 0, fewer than seven numbers, or a line break inside them rejects
// the file and keeps the defaults. A missing file also returns false.
TEST(TouchCalibrationTest, CalibrationFiles) {
    fixtures::ScratchFolder folder;
    const struct {
        const char* text;
        bool taken;
        int32_t c0, c6;
    } files[] = {
        {"6203 0 -1501397 0 -4200 16132680 65536", true, 6203, 65536},
        {"100 0 0 0 100 0 50\n", true, 100, 50},
        {"100 0 0 0 100 0 0", false, 6203, 65536},  // a divisor of 0 keeps the defaults
        {"100 0 0 0 100 0", false, 6203, 65536},    // too few numbers
        {"100\n0 0 0 100 0 50", false, 6203, 65536},  // lines do not separate
    };
    for (const auto& f : files) {
        // One path is rewritten for each case, and a new TouchCalibration is made each time, so a
        // rejected file shows the defaults and not the previous case's values.
        const std::string path = folder.file("pointercal");
        fixtures::WriteBytes(path, std::vector<uint8_t>(f.text, f.text + std::string(f.text).size()));
        TouchCalibration calibration;
        EXPECT_EQ(ReadTouchCalibration(path.c_str(), calibration), f.taken) << f.text;
        EXPECT_EQ(calibration.c[0], f.c0) << f.text;
        EXPECT_EQ(calibration.c[6], f.c6) << f.text;
    }
    TouchCalibration calibration;
    EXPECT_FALSE(ReadTouchCalibration(folder.file("missing").c_str(), calibration));
}

TEST_F(InputBackEnd, PenFollowsAnotherCalibration) {
    fixtures::ScratchFolder folder;
    const std::string path = folder.file("pointercal");
    // With this file x = (3·raw - 300) / 60 and y = (-3·raw + 60000) / 60. Screen 123,45 is
    // therefore raw x 2560 and raw y 19100.
    const std::string text = "3 0 -300 0 -3 60000 60";  // x = raw / 20 - 5, y = 1000 - raw / 20
    fixtures::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    // The simulator and the input read the same file, so the contact set at 123,45 comes back as
    // 123,45.
    sim::UseCalibrationFile(path);
    ASSERT_TRUE(ReadTouchCalibration(path.c_str(), input.calibration));
    sim::SetTouch(true, 123, 45);
    MouseState mouse;
    EXPECT_EQ(input.touchState(mouse), 1);
    EXPECT_EQ(input.touchX, 123);
    EXPECT_EQ(input.touchY, 45);
    // Points the simulator at a file that does not exist, so this test's calibration file does not
    // stay in use.
    sim::UseCalibrationFile(folder.file("missing"));
}

}  // namespace
