// Whole runs of the probe under settings and input scripts a user may get
// wrong, in child processes: what each says on standard error and how it
// ends, and that nothing is drawn on the terminal.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "probe_process.h"
#include "tests/support/temp_dir.h"

namespace {

struct Case {
    const char* environment;  // for env(1), over the tests' own
    int exitCode;
    const char* errors;  // standard error, whole
};

// A scratch folder of the test's own with a script that exits, one that just
// ends and a folder where a script might be.
void FillScriptFolder(const TempDir& folder) {
    mkdir((folder / "scripts.d").c_str(), 0755);
    std::ofstream(folder / "exits.input") << "100 exit\n";
    std::ofstream(folder / "ends.input") << "100 hold B\n";
}

// The text with "{folder}" standing for the folder.
std::string InFolder(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("{folder}")) != std::string::npos;) text.replace(at, 8, folder);
    return text;
}

// Each case runs the probe for `frames` frames unless something ends it
// sooner; no display, no SDL video driver of the user's. "{folder}" in a case
// stands for the scratch folder.
void RunCases(const Case* cases, size_t count, int frames = 30) {
    TempDir folder("vo2v_settings_run");
    FillScriptFolder(folder);
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        const std::string environment = InFolder(c.environment, folder.path());
        ProbeRun run = RunProbe("-u DISPLAY -u SDL_VIDEODRIVER " + environment, "frames " + std::to_string(frames),
                                folder.path(), true);
        EXPECT_EQ(run.exitCode, c.exitCode) << environment << "\n" << run.errors;
        EXPECT_EQ(run.errors, InFolder(c.errors, folder.path())) << environment;
        EXPECT_EQ(run.output, "") << environment;
    }
}

TEST(SettingsRun, ABadSettingOrScriptIsNamedAndAScriptWithoutExitSaysSo) {
    const Case cases[] = {
        {"VO2V_SCALE=0", 2, "vo2v: VO2V_SCALE is \"0\"; it takes a whole number from 1 to 16\n"},
        {"VO2V_SCALE=17", 2, "vo2v: VO2V_SCALE is \"17\"; it takes a whole number from 1 to 16\n"},
        {"VO2V_SCALE=abc", 2, "vo2v: VO2V_SCALE is \"abc\"; it takes a whole number from 1 to 16\n"},
        {"VO2V_CLOCK=bogus", 2, "vo2v: VO2V_CLOCK is \"bogus\"; it takes real or virtual\n"},
        {"VO2V_VIDEO=tv", 2, "vo2v: VO2V_VIDEO is \"tv\"; it takes window or headless\n"},
        {"VO2V_STRICT=yes", 2, "vo2v: VO2V_STRICT is \"yes\"; it takes 1 or 0\n"},
        {"VO2V_TRACE=on", 2, "vo2v: VO2V_TRACE is \"on\"; it takes 1 or 0\n"},
        {"VO2V_INPUT=scripts.d", 2, "vo2v: cannot read the input script scripts.d: Is a directory\n"},
        {"VO2V_INPUT=missing.input", 2,
         "vo2v: cannot read the input script missing.input: No such file or directory\n"},
        // A root is a folder, or one that can be made (a relative one in the
        // folder the run started in).
        {"VO2V_ROOT=exits.input VO2V_INPUT=exits.input", 2,
         "vo2v: VO2V_ROOT is \"exits.input\"; it takes a folder (cannot make one at "
         "{folder}/exits.input: Not a directory)\n"},
        {"VO2V_ROOT={folder}/exits.input/root VO2V_INPUT=exits.input", 2,
         "vo2v: VO2V_ROOT is \"{folder}/exits.input/root\"; it takes a folder (cannot make one at "
         "{folder}/exits.input/root: Not a directory)\n"},
        // The probe ends the run itself, as a program may through its menu.
        {"VO2V_INPUT=ends.input", 0,
         "vo2v: input script ends.input has no more commands and no exit; the run goes on\n"},
        // Empty is unset: every default stands.
        {"VO2V_INPUT=exits.input VO2V_VIDEO= VO2V_SCALE= VO2V_CLOCK= VO2V_STRICT= VO2V_TRACE=", 0, ""},
    };
    RunCases(cases, std::size(cases));
}

// A window is one on the desktop or none: without a display the run goes on
// headless with a message, where SDL left to itself would draw on the
// terminal. The display named does not exist; Xlib also tries it over TCP,
// on port 65399, beyond the ports the kernel hands out.
TEST(SettingsRun, NoDesktopDisplayRunsHeadlessWithAMessage) {
    const Case cases[] = {
        {"-u VO2V_VIDEO DISPLAY=:59399 VO2V_INPUT=exits.input", 0,
         "vo2v: no window (cannot open the display :59399); running headless\n"},
        {"VO2V_VIDEO=window VO2V_INPUT=exits.input", 0,
         "vo2v: no window (DISPLAY is not set); running headless\n"},
        // A driver the user chose is taken as it is.
        {"VO2V_VIDEO=window SDL_VIDEODRIVER=dummy VO2V_INPUT=exits.input", 0, ""},
    };
    RunCases(cases, std::size(cases));
}

// Headless without a script, a run shows nothing and takes no input: unless
// headless was asked for, one line says so, names the setting that gives it
// a script and how to stop it, where the run would otherwise look hung.
TEST(SettingsRun, AHeadlessRunNobodyAskedForWithoutAScriptSaysSoOnce) {
    const std::string told =
        "vo2v: headless without an input script, the run shows nothing and takes no input "
        "(VO2V_INPUT names a script to drive it); Ctrl-C stops it\n";
    const std::string noWindowThenTold = "vo2v: no window (DISPLAY is not set); running headless\n" + told;
    const Case cases[] = {
        {"-u VO2V_VIDEO", 0, told.c_str()},
        {"-u VO2V_VIDEO VO2V_CLOCK=virtual", 0, told.c_str()},
        {"VO2V_VIDEO=", 0, told.c_str()},
        {"VO2V_VIDEO=window", 0, noWindowThenTold.c_str()},
        // Asked for, or driven by a script, or shown in a window: nothing to say.
        {"VO2V_VIDEO=headless", 0, ""},
        {"-u VO2V_VIDEO VO2V_INPUT=exits.input", 0, ""},
        {"VO2V_VIDEO=window SDL_VIDEODRIVER=dummy", 0, ""},
    };
    // The probe reads the buttons on every frame, and its first frame's
    // refresh finds whether a window opens.
    RunCases(cases, std::size(cases), 4);
    // A program that never reads the buttons or the pen (a tool, a
    // benchmark) waits for no input: nothing to say.
    const ProbeRun handOver = RunProbe("-u DISPLAY -u SDL_VIDEODRIVER -u VO2V_VIDEO", "exec /bin/true", "", true);
    EXPECT_EQ(handOver.exitCode, 0);
    EXPECT_EQ(handOver.errors, "");
}

}  // namespace
