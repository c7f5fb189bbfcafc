// The routine collection set up as the program body does it, on a started
// runtime: the key, glyph and keyboard arrays dimensioned, then QrnInit with
// the pointer. Input scripts drive the modal routines; a watchdog ends a run
// that never returns.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/qrn_font.h"
#include "game/qrn_keyboard.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "graphics/drawing_commands.h"
#include "sim/harness.h"
#include "tests/support/started_runtime.h"

namespace qrn {

class Started : public started::StartedRuntime {
protected:
    void SetUp() override {
        StartedRuntime::SetUp();
        QrnKeyDown.dim(256);
        QrnKeyState.dim(256);
        QrnGlyphs.dim(128, 6, 8);
        QrnKeyboardKeys.dim(128);
        QrnInit(1);
        alarm(120 * VO2V_TIME_SCALE);
    }
    void TearDown() override {
        alarm(0);
        StartedRuntime::TearDown();
    }
};

// The started collection over a plain background, saved as the screen the
// modal routines draw over.
constexpr double Background = 0x305070;

class OnBackground : public Started {
protected:
    void SetUp() override {
        Started::SetUp();
        DRAWRECT(0, 0, 320, 240, Background);
        QrnSaveScreen();
    }
};

// One press of a script: its buttons (names of the script, blank separated)
// held for holdMs.
struct Press {
    std::string buttons;
    int holdMs = 40;
    Press(const char* b) : buttons(b) {}
    Press(const char* b, int ms) : buttons(b), holdMs(ms) {}
};

// A script of presses: each press, then nothing for gapMs before the next.
inline std::string Presses(const std::vector<Press>& presses, int gapMs, int startMs = 100) {
    std::string script;
    int t = startMs;
    for (const Press& press : presses) {
        script += std::to_string(t) + " hold " + press.buttons + "\n";
        script += std::to_string(t + press.holdMs) + " hold\n";
        t += press.holdMs + gapMs;
    }
    return script;
}

inline void RunScript(const std::string& script) {
    std::string error;
    ASSERT_TRUE(sim::RunInputScript(script, &error)) << error;
}

}  // namespace qrn
