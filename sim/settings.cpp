#include "sim/settings.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

std::string ExecutableDirectory() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    path[n] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return ".";
    if (slash == path) return "/";
    *slash = '\0';
    return path;
}

bool Equals(const char* value, const char* text) {
    return value != nullptr && std::strcmp(value, text) == 0;
}

}  // namespace

Settings ReadSettings(const char* (*lookup)(const char*), const std::string& executableDir,
                      bool displayAvailable) {
    Settings s;
    const char* video = lookup("VO2V_VIDEO");
    if (Equals(video, "window"))
        s.video = VideoMode::Window;
    else if (Equals(video, "headless"))
        s.video = VideoMode::Headless;
    else
        s.video = displayAvailable ? VideoMode::Window : VideoMode::Headless;

    if (const char* scale = lookup("VO2V_SCALE")) {
        int v = std::atoi(scale);
        if (v >= 1 && v <= 16) s.scale = v;
    }

    if (const char* input = lookup("VO2V_INPUT")) s.inputScript = input;

    const char* clock = lookup("VO2V_CLOCK");
    if (Equals(clock, "real"))
        s.clock = ClockMode::Real;
    else if (Equals(clock, "virtual"))
        s.clock = ClockMode::Virtual;
    else
        s.clock = s.inputScript.empty() ? ClockMode::Real : ClockMode::Virtual;

    const char* root = lookup("VO2V_ROOT");
    s.root = (root != nullptr && root[0] != '\0') ? root : executableDir + "/vo2v_root";

    s.strict = Equals(lookup("VO2V_STRICT"), "1");
    s.trace = Equals(lookup("VO2V_TRACE"), "1");
    return s;
}

const Settings& CurrentSettings() {
    // Never destroyed: exit handlers of the program still reach the hardware.
    static const Settings* settings = new Settings(ReadSettings(
        [](const char* name) -> const char* { return std::getenv(name); }, ExecutableDirectory(),
        std::getenv("DISPLAY") != nullptr && std::getenv("DISPLAY")[0] != '\0'));
    return *settings;
}

}  // namespace sim
