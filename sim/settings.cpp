#include "sim/settings.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/fixed_paths.h"

namespace sim {

namespace {

std::string CurrentFolder() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : ".";
}

// The folder the process was started in, kept before anything runs that
// could change into another (the runtime changes into the program's own).
const std::string& StartFolder() {
    static const std::string& folder = *new std::string(CurrentFolder());
    return folder;
}
[[maybe_unused]] const bool kStartFolderKept = !StartFolder().empty();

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

constexpr int kMinScale = 1, kMaxScale = 16;

// Reads the variables one by one, keeping the first complaint.
class Reader {
public:
    Reader(const char* (*lookup)(const char*), std::string* error) : lookup_(lookup), error_(error) {
        error_->clear();
    }

    // The variable's value; null when it is unset or empty.
    const char* Value(const char* name) const {
        const char* value = lookup_(name);
        return value != nullptr && value[0] != '\0' ? value : nullptr;
    }

    // A variable that takes one of two words: true for the first, false for
    // the second; `otherwise` when unset, empty or neither (then it complains).
    bool Either(const char* name, const char* yes, const char* no, bool otherwise) {
        const char* value = Value(name);
        if (value == nullptr) return otherwise;
        if (std::strcmp(value, yes) == 0) return true;
        if (std::strcmp(value, no) == 0) return false;
        Reject(name, value, std::string(yes) + " or " + no);
        return otherwise;
    }

    // A variable that takes a whole number in a range.
    int Number(const char* name, int min, int max, int otherwise) {
        const char* value = Value(name);
        if (value == nullptr) return otherwise;
        long number = 0;
        const char* c = value;
        for (; *c >= '0' && *c <= '9' && number <= max; ++c) number = number * 10 + (*c - '0');
        if (*c == '\0' && number >= min && number <= max) return static_cast<int>(number);
        Reject(name, value,
               "a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return otherwise;
    }

private:
    void Reject(const char* name, const char* value, const std::string& takes) {
        if (error_->empty())
            *error_ = std::string(name) + " is \"" + value + "\"; it takes " + takes;
    }

    const char* (*lookup_)(const char*);
    std::string* error_;
};

}  // namespace

Settings ReadSettings(const char* (*lookup)(const char*), const std::string& executableDir,
                      const std::string& startFolder, bool displayAvailable, std::string* error) {
    Reader read(lookup, error);
    Settings s;
    s.video = read.Either("VO2V_VIDEO", "window", "headless", displayAvailable)
                  ? VideoMode::Window
                  : VideoMode::Headless;
    s.headlessAskedFor = read.Value("VO2V_VIDEO") != nullptr && s.video == VideoMode::Headless;
    s.scale = read.Number("VO2V_SCALE", kMinScale, kMaxScale, s.scale);
    if (const char* input = read.Value("VO2V_INPUT")) s.inputScript = input;
    s.clock = read.Either("VO2V_CLOCK", "real", "virtual", s.inputScript.empty())
                  ? ClockMode::Real
                  : ClockMode::Virtual;
    const char* root = read.Value("VO2V_ROOT");
    if (root == nullptr)
        s.root = executableDir + "/vo2v_root";
    else if (root[0] == '/')
        s.root = root;
    else
        s.root = startFolder + "/" + root;
    s.strict = read.Either("VO2V_STRICT", "1", "0", false);
    s.trace = read.Either("VO2V_TRACE", "1", "0", false);
    return s;
}

const Settings& CurrentSettings() {
    // Never destroyed: exit handlers of the program still reach the hardware.
    static std::string& error = *new std::string;
    static const Settings* settings = new Settings(ReadSettings(
        [](const char* name) -> const char* { return std::getenv(name); }, ExecutableDirectory(),
        StartFolder(), std::getenv("DISPLAY") != nullptr && std::getenv("DISPLAY")[0] != '\0', &error));
    // A root the user names is checked once, here: a file in the way or a
    // folder that cannot be made would otherwise fail every device path later.
    static const bool rootChecked = [] {
        const char* named = std::getenv("VO2V_ROOT");
        std::string cause;
        if (error.empty() && named != nullptr && named[0] != '\0' && !MakeFolderPath(settings->root, &cause))
            error = std::string("VO2V_ROOT is \"") + named + "\"; it takes a folder (cannot make one at " +
                    settings->root + ": " + cause + ")";
        return true;
    }();
    (void)rootChecked;
    if (!error.empty()) {
        // Said once: exit handlers that reach the hardware come back here.
        std::fprintf(stderr, "vo2v: %s\n", error.c_str());
        error.clear();
        std::exit(2);
    }
    return *settings;
}

}  // namespace sim
