/*
 * Drives the simulated system register window through the seam and checks the device behind it.
 * The tests cover the vertical-sync status bit on both clocks, display-address latching at
 * refresh, plain storage and the CPU clock set through 0x0910, an I2C identity read, and aborts on
 * a wrong access width or offset. Every access goes through MappedHardware::Get(), so the windows
 * are mapped once and shared by every test in the process. Timing tests set the clock mode first,
 * and the real-clock test puts the virtual clock back when done.
 */
#include <sys/resource.h>
#include <time.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mapped_hardware.h"
#include "sim/harness.h"

namespace {

// Display status register; its 0x10 bit is the vertical-sync level that WaitForSync polls.
constexpr uint32_t kStatus = 0x1182;

uint16_t Read(uint32_t offset) { return seam::ReadRegister16(MappedHardware::Get().system, offset); }
void Write(uint32_t offset, uint16_t value) {
    seam::WriteRegister16(MappedHardware::Get().system, offset, value);
}

// Device time of the next change of the vertical-sync bit to `level`, read
// the way the flip waits for it; fails after `maxReads` reads.
uint64_t WaitForSync(bool level, long maxReads) {
    // Returns at the first read already showing `level`, so callers wait for the opposite level
    // first to get a true edge.
    for (long i = 0; i < maxReads; ++i)
        if (((Read(kStatus) & 0x10) != 0) == level) return sim::DeviceTime();
    ADD_FAILURE() << "no vertical-sync edge";
    return 0;
}

// User plus system time of this process in seconds, so the real-clock test can tell sleeping from
// spinning.
double CpuSeconds() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

TEST(SystemRegisters, VerticalSyncAt60HzOnTheVirtualClock) {
    sim::SetClockMode(sim::ClockMode::Virtual);
    // Starting from low makes the next rise a real edge rather than the middle of a high phase.
    WaitForSync(false, 100000);
    uint64_t rise1 = WaitForSync(true, 100000);
    uint64_t fall = WaitForSync(false, 100000);
    uint64_t rise2 = WaitForSync(true, 100000);
    // One microsecond a read: the edges come exactly where the timing puts them.
    EXPECT_NEAR(double(rise2 - rise1), 1e6 / 60, 2.0);
    EXPECT_NEAR(double(fall - rise1), 1400, 2.0);
}

TEST(SystemRegisters, VerticalSyncOnTheRealClockWithoutBusyingTheHost) {
    sim::SetClockMode(sim::ClockMode::Real);
    double wall = WallSeconds(), cpu = CpuSeconds();
    // Six cycles at 60 Hz; the first wait may return at once, so only five full periods are
    // certain, hence the 5/60 bound.
    for (int frame = 0; frame < 6; ++frame) {
        WaitForSync(true, 10000000);
        WaitForSync(false, 10000000);
    }
    wall = WallSeconds() - wall;
    cpu = CpuSeconds() - cpu;
    EXPECT_GT(wall, 5 / 60.0);
    EXPECT_LT(wall, 1.0);
    // CPU time under half the wall time means the polling sleeps between reads instead of
    // spinning.
    EXPECT_LT(cpu, wall / 2) << "waiting on the display status kept a core busy";
    sim::SetClockMode(sim::ClockMode::Virtual);
}

TEST(SystemRegisters, DisplayAddressIsLatchedAtTheNextRefresh) {
    sim::SetClockMode(sim::ClockMode::Virtual);
    // Fills the frame at the second address used below with each pixel's index, so memcmp can
    // later tell exactly which frame is shown.
    uint16_t* frame = reinterpret_cast<uint16_t*>(sim::PhysicalToHost(0x03381000));
    for (int i = 0; i < 320 * 240; ++i) frame[i] = uint16_t(i);
    // The address is written as low then high 16-bit halves: 0x1000 and 0x0310 make 0x03101000.
    Write(0x2912, 0x1000);
    Write(0x2914, 0x0310);
    // Two frames of 16667 µs make sure at least one refresh has latched the address.
    sim::AdvanceClock(2 * 16667);
    EXPECT_EQ(sim::ShownAddress(), 0x03101000u);
    WaitForSync(true, 100000);
    WaitForSync(false, 100000);  // just after a refresh
    // Written just after a refresh, 0x0338 with low half 0x1000 gives 0x03381000, which must not
    // show until the next refresh.
    Write(0x2914, 0x0338);
    uint64_t refreshes = sim::RefreshCount();
    WaitForSync(true, 100000);
    EXPECT_EQ(sim::ShownAddress(), 0x03101000u) << "latched before the refresh";
    WaitForSync(false, 100000);  // the refresh
    EXPECT_EQ(sim::ShownAddress(), 0x03381000u);
    EXPECT_GT(sim::RefreshCount(), refreshes);
    std::vector<uint16_t> shown = sim::ShownFrame();
    // 153600 bytes is 320 × 240 pixels of two bytes each.
    EXPECT_EQ(std::memcmp(shown.data(), frame, 153600), 0);

    // What is drawn after the refresh shows at the following one.
    frame[5] = 0xABCD;
    // The shown frame holds the contents as of the last refresh, so the new pixel is not there
    // yet.
    EXPECT_EQ(sim::ShownFrame()[5], 5);
    sim::AdvanceClock(16667);
    EXPECT_EQ(sim::ShownFrame()[5], 0xABCD);

    // An address whose frame is not in RAM shows black.
    Write(0x2914, 0x0400);
    sim::AdvanceClock(16667);
    EXPECT_EQ(sim::ShownFrame()[5], 0);
}

TEST(SystemRegisters, PlainStorageAndThePll) {
    Write(0x0904, 0x1234);
    Write(0x090A, 0xFFFF);
    EXPECT_EQ(Read(0x0904), 0x1234);
    EXPECT_EQ(Read(0x090A), 0xFFFF);
    Write(0x0910, 0x5904);
    EXPECT_NEAR(sim::CpuClockMhz(), 238.4, 0.05);
    Write(0x0910, 0x4904);
    EXPECT_NEAR(sim::CpuClockMhz(), 199.1, 0.05);
    EXPECT_EQ(Read(0x0910), 0x4904);
}

// The identity read as the system-information command drives the I2C
// controller: true when all 24 bytes arrived.
bool ReadIdentity(uint16_t busAddress, char* buffer) {
    // Polls bit 0x10 of 0x0D00 for up to ten million reads; false means the controller never
    // signalled.
    auto wait = [] {
        for (int i = 0; i < 10000000; ++i)
            if (Read(0x0D00) & 0x10) return true;
        return false;
    };
    // A timed-out step skips the rest, but the writes after this lambda run either way, so the
    // closing sequence is sent even on failure.
    bool ok = [&] {
        Write(0x0D00, 0xEF);
        Write(0x0D04, 0xA0);
        Write(0x0D02, 0x10);
        buffer[0] = 0;
        Write(0x0D06, busAddress);
        Write(0x0D02, 0xF0);
        if (!wait()) return false;
        Write(0x0D06, 0x00);
        Write(0x0D00, 0xEF);
        if (!wait()) return false;
        Write(0x0D06, 0x20);
        Write(0x0D00, 0xEF);
        if (!wait()) return false;
        Write(0x0D06, busAddress);
        Write(0x0D02, 0xB0);
        Write(0x0D00, 0xEF);
        if (!wait()) return false;
        // Each byte is followed by a terminator, so a partial read still leaves a C string; the
        // buffer needs room for 25 chars.
        for (int i = 0; i < 24; ++i) {
            Write(0x0D00, 0xEF);
            if (!wait()) return false;
            buffer[i] = char(Read(0x0D06) & 0xFF);
            buffer[i + 1] = 0;
        }
        return true;
    }();
    Write(0x0D02, 0x90);
    Write(0x0D00, 0xEF);
    seam::USleep(10000);
    Write(0x0D00, 0x40);
    Write(0x0D02, 0);
    return ok;
}

TEST(SystemRegisters, I2cIdentityMemory) {
    char id[32] = {};
    ASSERT_TRUE(ReadIdentity(0xA0, id));
    EXPECT_STREQ(id, "VO2V-SIM-0000-0001");
    // Read twice in a row: the same text.
    std::memset(id, 0, sizeof id);
    ASSERT_TRUE(ReadIdentity(0xA0, id));
    EXPECT_STREQ(id, "VO2V-SIM-0000-0001");
    // Nothing answers at another bus address: the bus reads all ones.
    ASSERT_TRUE(ReadIdentity(0xA2, id));
    EXPECT_EQ(uint8_t(id[0]), 0xFF);
}

TEST(SystemRegistersDeathTest, WrongWidthOrWindowAborts) {
    // Covers a 32-bit read of a 16-bit register, a 16-bit write to the blitter window, and offset
    // 0x10000, one past the 0x10000-byte system window that MappedHardware maps.
    EXPECT_DEATH(seam::ReadRegister32(MappedHardware::Get().system, 0x1182),
                 "bad register access: 32-bit read");
    EXPECT_DEATH(seam::WriteRegister16(MappedHardware::Get().blitter, 0x34, 1),
                 "bad register access: 16-bit write");
    EXPECT_DEATH(Read(0x10000), "bad register access");
}

}  // namespace
