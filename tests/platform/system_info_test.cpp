/*
 * Checks the SYSTEMINFO_S answers for each key, the device identity read over I2C in the
 * simulation together with its fallback when the register window is gone, the formatting of the
 * local date and time, and SETRUNTIMEOPTION. The display is opened before each SystemInfoTest
 * test.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/device_identity.h"
#include "platform/seam.h"
#include "platform/vo2v_screen.h"
#include "sim/harness.h"
#include "tests/support/open_display.h"

namespace {

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override { display::Open(); }
};

TEST_F(SystemInfoTest, AnswersEachKeyAndUpperCasesTheKeyInPlace) {
    const struct {
        const char* key;
        const char* answer;
        const char* keyAfter;
    } cases[] = {
        {"", "LINUX", ""},
        {"device", "VO2V", "DEVICE"},
        {"Device", "VO2V", "DEVICE"},
        {"glext:GL_ARB_multitexture", "0", "GLEXT:GL_ARB_MULTITEXTURE"},
        {"GLEXT:", "0", "GLEXT:"},
        {"id", "VO2V-SIM-0000-0001", "ID"},
        {"id ", "NO_DATA", "ID "},
        {"devices", "NO_DATA", "DEVICES"},
        {"t\xe4me", "NO_DATA", "T\xe4ME"},  // only a..z change
    };
    for (const auto& c : cases) {
        DynString key(c.key);
        // A key the caller may change is upper-cased in place, and the answer is chosen from the
        // upper-cased text.
        EXPECT_STREQ(SYSTEMINFO_S(key).cStr(), c.answer) << c.key;
        EXPECT_STREQ(key.cStr(), c.keyAfter);
    }
    // A const key is answered just the same but left unchanged.
    const DynString fixed("device");
    EXPECT_STREQ(SYSTEMINFO_S(fixed).cStr(), "VO2V");
    EXPECT_STREQ(fixed.cStr(), "device");
}

TEST_F(SystemInfoTest, ReadsTheIdentityOverI2cAndFallsBackWithoutIt) {
    char buffer[kDeviceIdBufferSize];
    // Filled with 'x' so that a missing terminator would show in the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(ReadDeviceId(buffer), 1);
    EXPECT_STREQ(buffer, "VO2V-SIM-0000-0001");
    // The controller is left stopped and released.
    EXPECT_EQ(sim::PeekSystemRegister(0x0D02), 0);
    EXPECT_EQ(sim::PeekSystemRegister(0x0D00), 0x40);
    // Reading again gives the same text.
    EXPECT_STREQ(DeviceIdentity().cStr(), "VO2V-SIM-0000-0001");

    // Without the register window and without a drive (none in the simulation).
    void* registers = SystemRegs;
    // With no register window the read fails, leaves an empty string, and the "ID" key gives the
    // fallback text.
    SystemRegs = nullptr;
    EXPECT_EQ(ReadDeviceId(buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_STREQ(SYSTEMINFO_S(DynString("ID")).cStr(), "FA17ED");
    // Restored so later tests find the window again.
    SystemRegs = registers;
}

TEST_F(SystemInfoTest, TimeIsTheLocalDateAndTime) {
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    // UTC makes the formatted text the same on any machine; tzset applies the change.
    setenv("TZ", "UTC", 1);
    tzset();

    // 5 March 2026, 7:04:09 and a moment with two-digit fields.
    EXPECT_STREQ(LocalDateTimeText(1772694249).cStr(), "2026-3-5  7: 4: 9");
    EXPECT_STREQ(LocalDateTimeText(1798761599).cStr(), "2026-12-31 23:59:59");

    // The device clock: the virtual one starts on 1 January 2026 at midnight.
    const time_t before = seam::Time();
    // The answer is taken between two clock readings, so it must match one of them even if the
    // second changes in between.
    const std::string answer = SYSTEMINFO_S(DynString("time")).cStr();
    const time_t after = seam::Time();
    EXPECT_TRUE(answer == LocalDateTimeText(before).cStr() || answer == LocalDateTimeText(after).cStr())
        << answer;
    EXPECT_EQ(answer.rfind("2026-1-1 ", 0), 0u) << answer;

    if (oldZone) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(RuntimeOptionTest, AnyNonZeroFlagSetsTheOption) {
    // Any nonzero flag sets the option, negative ones too; -0.0 compares equal to zero and clears
    // it.
    for (const auto& [flag, option] : {std::pair{0.5, 1}, {0.0, 0}, {-3.0, 1}, {-0.0, 0}}) {
        SETRUNTIMEOPTION(flag);
        EXPECT_EQ(RuntimeOption, option) << flag;
    }
}

}  // namespace
