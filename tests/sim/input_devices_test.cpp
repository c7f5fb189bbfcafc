// The button word and the touch panel as the program reads them, driven by
// an input script, the test controls or the host keyboard.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/seam.h"
#include "sim/gpio_buttons.h"
#include "sim/harness.h"
#include "sim/host_gamepad.h"
#include "sim/host_keyboard.h"
#include "sim/input_script.h"
#include "sim/touch_calibration.h"

namespace {

using sim::GpioButtons;

// One 16-byte record as the touch device returns it: four 16-bit fields (pressure, raw x, raw y,
// padding), then a seconds and microseconds timestamp; every read here expects exactly that size.
struct TouchEvent {
    uint16_t pressure, rawX, rawY, unused;
    int32_t seconds, micros;
};

// Each test gets the virtual clock, so device time moves only with reads and sleeps, and both
// input devices open.
class InputDevices : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SetClockMode(sim::ClockMode::Virtual);
        gpio_ = seam::OpenDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
        touch_ = seam::OpenDevice("/dev/touchscreen/wm97xx", O_RDONLY);
        ASSERT_GE(gpio_, 0);
        ASSERT_GE(touch_, 0);
    }
    // Button and pen state are process-wide through sim::, so they are reset here to keep one
    // test's input out of the next.
    void TearDown() override {
        seam::CloseDevice(gpio_);
        seam::CloseDevice(touch_);
        sim::SetButtons(0);
        sim::SetTouch(false, 0, 0);
    }
    uint32_t Buttons() {
        // Prefilled with a value no button set gives, so a read that wrote nothing shows up as a
        // mismatch rather than as zero.
        uint32_t word = 0xDEADBEEF;
        EXPECT_EQ(seam::ReadDevice(gpio_, &word, 4), 4);
        return word;
    }
    TouchEvent Touch() {
        TouchEvent event;
        EXPECT_EQ(seam::ReadDevice(touch_, &event, sizeof event), 16);
        return event;
    }
    int gpio_ = -1, touch_ = -1;
};

// The script holds B at 10 ms; at 20 ms it holds RIGHT with a lower-case b, so names ignore case
// and the word becomes B|RIGHT; the pen touches pixel 160,120 at 20 ms and lifts at 35 ms; a bare
// hold at 40 ms releases every button.
TEST_F(InputDevices, ScriptCommandsArriveAtTheirDeviceTimes) {
    std::string error;
    ASSERT_TRUE(sim::RunInputScript("# a comment line\n"
                                    "10 hold B          # from 10 ms\n"
                                    "20 hold RIGHT b\n"
                                    "20 touch 160 120\n"
                                    "35 untouch\n"
                                    "40 hold\n",
                                    &error))
        << error;
    // Times are taken from here, as the virtual clock may already have moved in earlier tests.
    const uint64_t start = sim::DeviceTime();
    // For each device time of a read, the button word and pen it sees.
    uint64_t firstB = 0, firstRight = 0, firstPen = 0, penUp = 0, released = 0;
    uint32_t word = 0;
    bool pen = false;
    // The loop ends only because each read advances device time; at two reads a pass it runs about
    // 25,000 passes to reach 50,000 µs.
    while (sim::DeviceTime() - start < 50000) {
        uint32_t w = Buttons();
        uint64_t at = sim::DeviceTime() - start;
        // Only changes of the word are recorded, so each first* holds the time the word first took
        // that value.
        if (w != word) {
            if (w == GpioButtons::kB) firstB = at;
            if (w == (GpioButtons::kB | GpioButtons::kRight)) firstRight = at;
            if (w == 0) released = at;
            word = w;
        }
        TouchEvent e = Touch();
        at = sim::DeviceTime() - start;
        // On a change of pen state the ternary picks which time to set: firstPen on touching,
        // penUp on lifting.
        if ((e.pressure != 0) != pen) {
            pen = e.pressure != 0;
            (pen ? firstPen : penUp) = at;
            if (pen) {
                // The raw coordinates decode through the default calibration back to the pixel the
                // script named.
                sim::TouchCalibration defaults;
                EXPECT_EQ(defaults.ScreenX(e.rawX), 160);
                EXPECT_EQ(defaults.ScreenY(e.rawY), 120);
            }
        }
    }
    // Each read moves the virtual clock by one microsecond, so the first read
    // that sees a change comes at its time or one read later.
    EXPECT_GE(firstB, 10000u);
    EXPECT_LE(firstB, 10002u);
    EXPECT_GE(firstRight, 20000u);
    EXPECT_LE(firstRight, 20002u);
    EXPECT_GE(firstPen, 20000u);
    EXPECT_LE(firstPen, 20002u);
    EXPECT_GE(penUp, 35000u);
    EXPECT_LE(penUp, 35002u);
    EXPECT_GE(released, 40000u);
    EXPECT_LE(released, 40002u);
}

// A word set directly stays the same over repeated reads, and a 2-byte read of the button device
// also succeeds.
TEST_F(InputDevices, ReadsNeverBlockAndCarryTheDeviceTime) {
    sim::SetButtons(GpioButtons::kStart | GpioButtons::kClick);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Buttons(), GpioButtons::kStart | GpioButtons::kClick);
    uint16_t half = 0;
    EXPECT_EQ(seam::ReadDevice(gpio_, &half, 2), 2);

    sim::SetTouch(true, 0, 0);
    struct timeval now;
    seam::GetTimeOfDay(&now);
    TouchEvent e = Touch();
    sim::TouchCalibration defaults;
    EXPECT_EQ(defaults.ScreenX(e.rawX), 0);
    EXPECT_EQ(defaults.ScreenY(e.rawY), 0);
    EXPECT_GT(e.pressure, 0);
    // Both times become microseconds, e.g. 5 s and 20 µs give 5,000,020, so the event must fall
    // within 100 µs after the time just read.
    int64_t eventMicros = int64_t(e.seconds) * 1000000 + e.micros;
    int64_t nowMicros = int64_t(now.tv_sec) * 1000000 + now.tv_usec;
    EXPECT_GE(eventMicros, nowMicros);
    EXPECT_LT(eventMicros, nowMicros + 100);
    char small[8];
    // Eight bytes cannot hold one 16-byte event, so the read fails with -1 rather than returning
    // part of one.
    EXPECT_EQ(seam::ReadDevice(touch_, small, sizeof small), -1);
}

// RawX then ScreenX must give back each pixel from -1 to 320, and RawY then ScreenY each from -1
// to 240, one past each edge; the custom and divided sets use divisors of 70000 and 65537.
TEST(TouchCalibration, InversionGivesEveryPixelBack) {
    sim::TouchCalibration defaults;
    sim::TouchCalibration custom = sim::TouchCalibration::Parse("-5000 0 25000000 0 3900 -900000 70000");
    sim::TouchCalibration divided = sim::TouchCalibration::Parse("6203 0 -1501397 0 -4200 16132680 65537");
    for (const sim::TouchCalibration* c : {&defaults, &custom, &divided}) {
        for (int x = -1; x <= 320; ++x) ASSERT_EQ(c->ScreenX(c->RawX(x)), x);
        for (int y = -1; y <= 240; ++y) ASSERT_EQ(c->ScreenY(c->RawY(y)), y);
    }
    // With the defaults raw 243 is the lowest raw x on pixel 0 and 242 falls to -1; 3623 lands on
    // 320, one past the last column.
    EXPECT_EQ(defaults.ScreenX(243), 0);
    EXPECT_EQ(defaults.ScreenY(3841), 0);
    EXPECT_EQ(defaults.ScreenX(242), -1);
    EXPECT_EQ(defaults.ScreenX(3623), 320);
}

TEST(TouchCalibration, ReadLikeTheProgramReadsIt) {
    // Split at blanks only: a line end sticks to the number before it.
    sim::TouchCalibration c = sim::TouchCalibration::Parse("1 2 3\n9 4 5 6 7");
    EXPECT_EQ(c.c, (std::array<int32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
    // Missing numbers keep the defaults.
    c = sim::TouchCalibration::Parse("100 200");
    // Only the first two values are replaced; the last keeps its default of 65536.
    EXPECT_EQ(c.c[0], 100);
    EXPECT_EQ(c.c[6], 65536);

    // The panel follows the calibration file, and its changes.
    std::string path = std::string(VO2V_BIN_DIR) + "/pointercal_" + std::to_string(getpid());
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("-5000 0 25000000 0 3900 -900000 70000", f);
        std::fclose(f);
    }
    sim::UseCalibrationFile(path);
    int touch = seam::OpenDevice("/dev/touchscreen/wm97xx", O_RDONLY);
    sim::SetTouch(true, 100, 50);
    TouchEvent e;
    ASSERT_EQ(seam::ReadDevice(touch, &e, sizeof e), 16);
    // Once the file is gone, the next event decodes with the default calibration, so the panel
    // follows the file's removal as well as its contents.
    std::remove(path.c_str());
    sim::TouchCalibration custom = sim::TouchCalibration::Parse("-5000 0 25000000 0 3900 -900000 70000");
    EXPECT_EQ(custom.ScreenX(e.rawX), 100);
    EXPECT_EQ(custom.ScreenY(e.rawY), 50);
    ASSERT_EQ(seam::ReadDevice(touch, &e, sizeof e), 16);
    EXPECT_EQ(sim::TouchCalibration().ScreenX(e.rawX), 100);
    seam::CloseDevice(touch);
    sim::SetTouch(false, 0, 0);
    // Points the panel back at the pointercal file under the root, which later tests expect.
    sim::UseCalibrationFile(seam::DevicePath("/etc/pointercal"));
}

TEST(InputScript, RejectsBadLines) {
    const char* bad[] = {
        "hold B",              // no time
        "100 press B",         // unknown command
        "100 hold B UPPER",    // unknown button
        "100 touch 5",         // touch needs x and y
        "100 touch a b",
        "100 capture",         // capture needs a path
        "200 hold\n100 hold",  // time goes back
        "-5 hold",
        "100",
    };
    // Each bad text must fail, and its error must name the line it came from.
    for (const char* text : bad) {
        sim::InputScript script;
        std::string error;
        EXPECT_FALSE(sim::InputScript::Parse(text, &script, &error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
    sim::InputScript script;
    std::string error;
    // Blank and comment lines are accepted, yet a capture given two words fails the whole parse.
    ASSERT_TRUE(sim::InputScript::Parse("\n  # nothing\n0 hold up upleft VOLUP voldown click\n"
                                        "5 capture a b.png\n",
                                        &script, &error) == false);
    // A \r\n line end is accepted, and button names ignore case.
    ASSERT_TRUE(sim::InputScript::Parse("0 hold up upleft VOLUP voldown click\r\n9 exit\n", &script,
                                        &error))
        << error;
    const sim::ScriptCommand* c = script.NextDue(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->buttons, GpioButtons::kUp | GpioButtons::kUpLeft | GpioButtons::kVolumeUp |
                              GpioButtons::kVolumeDown | GpioButtons::kClick);
    // NextDue counts in microseconds: exit at 9 ms is due at 9000, and 8999 is one short; once it
    // is taken the script is finished.
    EXPECT_EQ(script.NextDue(8999), nullptr);
    ASSERT_NE(script.NextDue(9000), nullptr);
    EXPECT_TRUE(script.Finished());
}

// A known command given the wrong words says what it takes; only a word
// that is no command is a bad command.
TEST(InputScript, NamesWhatACommandTakes) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"100 touch 5", "line 1: touch takes a screen pixel: touch X Y"},
        {"0 hold\n100 capture", "line 2: capture takes a file name: capture FILE"},
        {"100 CAPTURE  # the frame", "line 1: capture takes a file name: capture FILE"},
        {"100 capture a b.png", "line 1: capture takes a file name: capture FILE"},
        {"100 untouch 5", "line 1: untouch takes nothing: untouch"},
        {"100 EXIT now", "line 1: exit takes nothing: exit"},
        {"100 press B", "line 1: bad command: press"},
    };
    // CAPTURE in capitals is still capture, and its trailing # comment leaves it with no file
    // name.
    for (const auto& c : cases) {
        sim::InputScript script;
        std::string error;
        EXPECT_FALSE(sim::InputScript::Parse(c.text, &script, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(HostKeyboard, ArrowsGiveOneStickBit) {
    struct Case {
        std::vector<SDLKey> keys;
        uint32_t word;
    } cases[] = {
        {{SDLK_UP}, GpioButtons::kUp},
        {{SDLK_UP, SDLK_LEFT}, GpioButtons::kUpLeft},
        {{SDLK_DOWN, SDLK_RIGHT}, GpioButtons::kDownRight},
        {{SDLK_LEFT, SDLK_RIGHT}, 0},
        {{SDLK_UP, SDLK_DOWN, SDLK_LEFT}, GpioButtons::kLeft},
        {{SDLK_x, SDLK_z, SDLK_a, SDLK_s}, GpioButtons::kB | GpioButtons::kA | GpioButtons::kX |
                                              GpioButtons::kY},
        {{SDLK_RETURN, SDLK_BACKSPACE, SDLK_q, SDLK_w},
         GpioButtons::kStart | GpioButtons::kSelect | GpioButtons::kL | GpioButtons::kR},
        {{SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_SPACE, SDLK_F1},
         GpioButtons::kVolumeUp | GpioButtons::kVolumeDown | GpioButtons::kClick},
    };
    // A fresh keyboard per case; left with right cancels to 0, and up with down cancels, leaving
    // left; releasing every key must bring the word back to 0.
    for (const Case& c : cases) {
        sim::HostKeyboard keyboard;
        for (SDLKey k : c.keys) keyboard.SetKey(k, true);
        // The key count tells which case failed.
        EXPECT_EQ(keyboard.ButtonWord(), c.word) << c.keys.size();
        for (SDLKey k : c.keys) keyboard.SetKey(k, false);
        EXPECT_EQ(keyboard.ButtonWord(), 0u);
    }
}

// The hat gives the diagonal and centring it clears that; axis 0 at -30000 gives left and button 7
// gives Start. Each new event starts from {} so no field carries over, except that the button-up
// reuses button 7 on purpose, which clears only Start.
TEST(HostGamepad, HatStickAndButtons) {
    sim::HostGamepad pad;
    SDL_Event e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.value = SDL_HAT_RIGHTDOWN;
    pad.Handle(e);
    EXPECT_EQ(pad.ButtonWord(), GpioButtons::kDownRight);
    e.jhat.value = SDL_HAT_CENTERED;
    pad.Handle(e);
    e = {};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.axis = 0;
    e.jaxis.value = -30000;
    pad.Handle(e);
    e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.button = 7;
    pad.Handle(e);
    EXPECT_EQ(pad.ButtonWord(), GpioButtons::kLeft | GpioButtons::kStart);
    e.type = SDL_JOYBUTTONUP;
    pad.Handle(e);
    EXPECT_EQ(pad.ButtonWord(), GpioButtons::kLeft);
}

}  // namespace
