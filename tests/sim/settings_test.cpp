#include "sim/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::map<std::string, std::string> environment;

const char* Lookup(const char* name) {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
}

TEST(SimSettings, DefaultsFollowDisplayAndScript) {
    environment = {};
    sim::Settings s = sim::ReadSettings(Lookup, "/opt/game", false);
    EXPECT_EQ(s.video, sim::VideoMode::Headless);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.root, "/opt/game/vo2v_root");

    s = sim::ReadSettings(Lookup, "/opt/game", true);
    EXPECT_EQ(s.video, sim::VideoMode::Window);

    environment = {{"VO2V_INPUT", "demo.txt"}};
    s = sim::ReadSettings(Lookup, "/opt/game", true);
    EXPECT_EQ(s.clock, sim::ClockMode::Virtual);
    EXPECT_EQ(s.inputScript, "demo.txt");
}

TEST(SimSettings, ExplicitValuesWin) {
    environment = {{"VO2V_VIDEO", "headless"}, {"VO2V_SCALE", "2"}, {"VO2V_CLOCK", "real"},
                   {"VO2V_INPUT", "x"},        {"VO2V_ROOT", "/tmp/r"}, {"VO2V_STRICT", "1"}};
    sim::Settings s = sim::ReadSettings(Lookup, "/opt/game", true);
    EXPECT_EQ(s.video, sim::VideoMode::Headless);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.clock, sim::ClockMode::Real);
    EXPECT_EQ(s.root, "/tmp/r");
    EXPECT_TRUE(s.strict);

    environment = {{"VO2V_SCALE", "0"}};
    EXPECT_EQ(sim::ReadSettings(Lookup, "/", false).scale, 3);
}

}  // namespace
