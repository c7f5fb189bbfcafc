// Device files, fixed paths, module load and hand-over on the simulated
// hand-held; none of them may reach the host's own devices.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/seam.h"
#include "probe_process.h"
#include "sim/harness.h"
#include "sim/settings.h"

namespace {

// Gives true only when stat succeeds and the path is a directory, so a missing path counts as no
// folder rather than an error.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Each device file opens and closes once, and a second close of the same descriptor gives -1, so
// the first close really released it; the absent drive fails with ENOENT, and an ioctl on
// descriptor -1 fails.
TEST(DeviceFiles, DevicesOpenAndTheDriveIsAbsent) {
    for (const char* path : {"/dev/mem", "/dev/mmucache", "/dev/GPIO", "/dev/touchscreen/wm97xx"}) {
        int fd = seam::OpenDevice(path, O_RDWR);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(seam::CloseDevice(fd), 0) << path;
        EXPECT_EQ(seam::CloseDevice(fd), -1) << path;
    }
    // errno is cleared first so that the ENOENT check sees only what OpenDevice set.
    errno = 0;
    EXPECT_EQ(seam::OpenDevice("/dev/hda", O_RDONLY | O_NONBLOCK), -1);
    EXPECT_EQ(errno, ENOENT);
    char block[512];
    EXPECT_EQ(seam::IoctlDevice(-1, 0x0307, block), -1);

    // A missing memory module appears once loaded, unless it cannot load.
    sim::SetMmuCache(false, true);
    // After SetMmuCache(false, true) the device is absent until LoadModule succeeds; after
    // SetMmuCache(false, false) the load fails and it stays absent.
    EXPECT_EQ(seam::OpenDevice("/dev/mmucache", O_RDWR), -1);
    EXPECT_EQ(seam::LoadModule("/sbin/insmod mmucache.o"), 0);
    int fd = seam::OpenDevice("/dev/mmucache", O_RDWR);
    EXPECT_GE(fd, 0);
    seam::CloseDevice(fd);
    sim::SetMmuCache(false, false);
    EXPECT_NE(seam::LoadModule("/sbin/insmod mmucache.o"), 0);
    EXPECT_EQ(seam::OpenDevice("/dev/mmucache", O_RDWR), -1);
    // Puts back the setting under which the first loop opened /dev/mmucache, since later tests in
    // this process share it.
    sim::SetMmuCache(true, true);
}

TEST(DeviceFilesDeathTest, MappingsAliasOneMemory) {
    int mem = seam::OpenDevice("/dev/mem", O_RDWR);
    // The 32 MiB pool starts at 0x02000000, so the frame at 0x03381000 lies 0x03381000 -
    // 0x02000000 = 0x1381000 bytes into it; mapping it must give that same host address, making
    // the two views one memory.
    auto* pool = static_cast<uint8_t*>(seam::MapPhysical(mem, 0x02000000, 0x2000000));
    auto* frame = static_cast<uint8_t*>(seam::MapPhysical(mem, 0x03381000, 153600));
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(frame, pool + 0x1381000);
    EXPECT_EQ(seam::MapPhysical(-1, 0x02000000, 16), nullptr);  // not "/dev/mem"
    // Physical memory the hand-held does not have.
    EXPECT_DEATH(seam::MapPhysical(mem, 0x03FFF000, 0x2000),
                 "mapping of unknown physical memory: 0x2000 bytes at 0x3FFF000");
    // An address far above the pool aborts just as one that runs past its end does.
    EXPECT_DEATH(seam::MapPhysical(mem, 0xC0000000, 0x20000), "mapping of unknown physical memory");
    seam::CloseDevice(mem);
}

// Paths under /mnt/sd, /etc and /usr/vo2v move under the root, and those folders exist there;
// anything else comes back unchanged.
TEST(DeviceFiles, FixedPathsLiveUnderTheRoot) {
    const std::string root = sim::CurrentSettings().root;
    EXPECT_EQ(seam::DevicePath("/mnt/sd/bnxAStiles.png"), root + "/mnt/sd/bnxAStiles.png");
    EXPECT_EQ(seam::DevicePath("/etc/pointercal"), root + "/etc/pointercal");
    EXPECT_EQ(seam::DevicePath("/usr/vo2v"), root + "/usr/vo2v");
    EXPECT_EQ(seam::DevicePath("/usr/vo2v/vo2vmenu"), root + "/usr/vo2v/vo2vmenu");
    EXPECT_TRUE(IsFolder(root + "/mnt/sd"));
    EXPECT_TRUE(IsFolder(root + "/etc"));
    EXPECT_TRUE(IsFolder(root + "/usr/vo2v"));
    // /usr/vo2vmenu and /mnt/sdcard begin with the same letters as mapped folders but are not
    // inside them, so matching goes by whole folder names; relative paths pass through too.
    for (const char* other : {"/usr/vo2vmenu", "/etc/passwd", "grafica/a.png", "/mnt/sdcard"})
        EXPECT_EQ(seam::DevicePath(other), other);
}

// In virtual mode a sleep advances device time instead of waiting: 5000 ns is 5 µs, and with the
// 10000 µs sleep that makes 10005 µs; the upper bound leaves 5 µs for the calls in between.
TEST(DeviceFiles, ClockFollowsTheVirtualDate) {
    sim::SetClockMode(sim::ClockMode::Virtual);
    uint64_t start = sim::DeviceTime();
    struct timeval a, b;
    seam::GetTimeOfDay(&a);
    struct timespec nap = {0, 5000};
    EXPECT_EQ(seam::NanoSleep(&nap, nullptr), 0);
    seam::USleep(10000);
    seam::GetTimeOfDay(&b);
    int64_t elapsed = (b.tv_sec - a.tv_sec) * 1000000LL + (b.tv_usec - a.tv_usec);
    EXPECT_GE(elapsed, 10005);
    EXPECT_LE(elapsed, 10010);
    // Virtual time starts on 2026-01-01 at the process start.
    EXPECT_EQ(seam::Time(), 1767225600 + time_t((sim::DeviceTime()) / 1000000));
    EXPECT_GE(sim::DeviceTime() - start, 10005u);
    // A tv_nsec of 1,000,000,000 is outside the 0 to 999,999,999 that nanosleep takes, so it fails
    // with -1.
    struct timespec bad = {0, 1000000000};
    EXPECT_EQ(seam::NanoSleep(&bad, nullptr), -1);
}

// The trace line comes out before echo's own output, so it is written before the process is handed
// over.
TEST(DeviceFiles, HandOverIsTracedAndReal) {
    ProbeRun run = RunProbe("VO2V_TRACE=1 VO2V_VIDEO=headless", "exec /bin/echo");
    EXPECT_EQ(run.exitCode, 0);
    // The trace line, then what echo printed: an empty line.
    EXPECT_EQ(run.output, "vo2v: exec /bin/echo /bin/echo\n\n");
}

}  // namespace
