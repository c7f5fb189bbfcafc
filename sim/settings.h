// The simulated hand-held's settings, read once from the VO2V_* environment
// variables (see the README).
#pragma once

#include <string>

namespace sim {

enum class VideoMode { Window, Headless };
enum class ClockMode { Real, Virtual };

struct Settings {
    VideoMode video = VideoMode::Headless;
    bool headlessAskedFor = false;  // VO2V_VIDEO=headless, not just no display
    int scale = 3;
    ClockMode clock = ClockMode::Real;
    std::string inputScript;  // empty: the keyboard and mouse drive the devices
    std::string root;         // host folder standing for the device's fixed paths
    bool strict = false;      // abort on unknown hardware use (tests)
    bool trace = false;       // print every hand-over and module load to stderr
};

// The settings of this process, read from the environment on first use. A
// value a variable does not take, or a VO2V_ROOT that is no folder and cannot
// be made one, ends the process with exit code 2 and one line on standard
// error naming the variable, its value and what it takes.
const Settings& CurrentSettings();

// Reads settings from an environment lookup; `executableDir` is where the
// default root folder goes, and a relative VO2V_ROOT is taken from
// `startFolder`. An unset or empty variable keeps its default.
// For a value a variable does not take, `error` gets the line that names it
// (the first such variable's; otherwise it is left empty) and the default
// stands. Exposed for tests.
Settings ReadSettings(const char* (*lookup)(const char*), const std::string& executableDir,
                      const std::string& startFolder, bool displayAvailable, std::string* error);

}  // namespace sim
