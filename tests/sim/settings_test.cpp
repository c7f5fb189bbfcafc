/*
 * Checks sim::ReadSettings in-process against a fake environment: each test fills the shared map,
 * Lookup answers from it, and Read fails the test on any error text. Defaults depend on whether a
 * display is available and whether an input script is named. Explicit values override the
 * defaults, and empty values count as unset. Only the first bad value is reported, and every bad
 * value keeps its default.
 */
#include "sim/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The variables ReadSettings sees. Each test assigns the whole map before reading, so nothing
// carries over from an earlier test.
std::map<std::string, std::string> environment;

// Stands in for getenv: a name missing from the map reads as unset (nullptr), which is not the
// same as an entry whose value is empty.
const char* Lookup(const char* name) {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
}

// "/home/player" is the folder the run started in, which relative roots resolve against; any error
// text fails the calling test.
sim::Settings Read(const std::string& executableDir, bool displayAvailable) {
    std::string error;
    sim::Settings s = sim::ReadSettings(Lookup, executableDir, "/home/player", displayAvailable, &error);
    EXPECT_EQ(error, "");
    return s;
}

TEST(SimSettings, DefaultsFollowDisplayAndScript) {
    environment = {};
    sim::Settings s = Read("/opt/game", false);
    EXPECT_EQ(s.video, sim::VideoMode::Headless);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.root, "/opt/game/vo2v_root");

    s = Read("/opt/game", true);
    EXPECT_EQ(s.video, sim::VideoMode::Window);

    // Naming a script switches the default clock from real to virtual, even with a display
    // available.
    environment = {{"VO2V_INPUT", "demo.txt"}};
    s = Read("/opt/game", true);
    EXPECT_EQ(s.clock, sim::ClockMode::Virtual);
    EXPECT_EQ(s.inputScript, "demo.txt");
}

TEST(SimSettings, ExplicitValuesWin) {
    environment = {{"VO2V_VIDEO", "headless"}, {"VO2V_SCALE", "2"}, {"VO2V_CLOCK", "real"},
                   {"VO2V_INPUT", "x"},        {"VO2V_ROOT", "/tmp/r"}, {"VO2V_STRICT", "1"}};
    sim::Settings s = Read("/opt/game", true);
    EXPECT_EQ(s.video, sim::VideoMode::Headless);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);
    EXPECT_EQ(s.root, "/tmp/r");
    EXPECT_TRUE(s.strict);

    // A relative root is the one in the folder the run started in, not one
    // beside the executable, where the runtime goes later.
    for (const char* relative : {"r", "./r", "../r/s"}) {
        environment = {{"VO2V_ROOT", relative}};
        EXPECT_EQ(Read("/opt/game", false).root, std::string("/home/player/") + relative);
    }
}

TEST(SimSettings, EmptyValuesKeepTheDefaults) {
    environment = {{"VO2V_VIDEO", ""}, {"VO2V_SCALE", ""}, {"VO2V_CLOCK", ""}, {"VO2V_INPUT", ""},
                   {"VO2V_ROOT", ""},  {"VO2V_STRICT", ""}, {"VO2V_TRACE", ""}};
    sim::Settings s = Read("/opt/game", true);
    EXPECT_EQ(s.video, sim::VideoMode::Window);
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);
    EXPECT_EQ(s.inputScript, "");
    EXPECT_EQ(s.root, "/opt/game/vo2v_root");
    EXPECT_FALSE(s.strict);
    EXPECT_FALSE(s.trace);

    // 16 is the top of the accepted scale range, and "0" and "1" are accepted flag values.
    environment = {{"VO2V_SCALE", "16"}, {"VO2V_STRICT", "0"}, {"VO2V_TRACE", "1"}};
    s = Read("/", false);
    EXPECT_EQ(s.scale, 16);
    EXPECT_FALSE(s.strict);
    EXPECT_TRUE(s.trace);
}

TEST(SimSettings, TheFirstBadValueIsNamedAndItsDefaultStands) {
    // Both values are bad, yet the error names only VO2V_SCALE and the clock still reads as the
    // default Real; the twenty-digit scale is rejected rather than taken as some other number.
    environment = {{"VO2V_SCALE", "99999999999999999999"}, {"VO2V_CLOCK", "fast"}};
    std::string error;
    sim::Settings s = sim::ReadSettings(Lookup, "/", "/", false, &error);
    EXPECT_EQ(error, "VO2V_SCALE is \"99999999999999999999\"; it takes a whole number from 1 to 16");
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);

    environment = {{"VO2V_SCALE", "0"}};
    // The same error string is passed again; this call replaces its earlier text.
    EXPECT_EQ(sim::ReadSettings(Lookup, "/", "/", false, &error).scale, 3);
    EXPECT_EQ(error, "VO2V_SCALE is \"0\"; it takes a whole number from 1 to 16");
}

}  // namespace
