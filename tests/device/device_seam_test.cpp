// The hand-held's own platform seam, run on an ordinary Linux machine: its
// register accessors over plain memory, its paths, its clock, its device file
// calls on ordinary files, and mapping through a descriptor of an ordinary
// file standing in for "/dev/mem".
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/seam.h"
#include "sim/process_temp_folders.h"

namespace {

// On this little-endian host the 16-bit half at byte offset 0 is the low half of word 0, so
// 0x11223344 gives 0x3344 at offset 0 and 0x1122 at offset 2.
TEST(DeviceSeamRegisters, AccessTheWordsAtTheirOffsetsInLittleEndianOrder) {
    alignas(4) uint32_t window[4] = {0x11223344u, 0x55667788u, 0, 0};
    EXPECT_EQ(seam::ReadRegister32(window, 4), 0x55667788u);
    EXPECT_EQ(seam::ReadRegister16(window, 0), 0x3344u);
    EXPECT_EQ(seam::ReadRegister16(window, 2), 0x1122u);
    EXPECT_EQ(seam::ReadRegister16(window, 6), 0x5566u);

    // Offset 10 is written before offset 8 to show that each 16-bit write changes only its own
    // half: the high half becomes 0xBEEF and the low half 0x0102, giving 0xBEEF0102 in word 2.
    seam::WriteRegister16(window, 10, 0xBEEF);
    seam::WriteRegister16(window, 8, 0x0102);
    EXPECT_EQ(window[2], 0xBEEF0102u);
    seam::WriteRegister32(window, 12, 0xCAFEF00Du);
    EXPECT_EQ(window[3], 0xCAFEF00Du);
    // Words 0 and 1 must be unchanged after the writes to words 2 and 3, so no write spills into a
    // neighbouring word.
    EXPECT_EQ(window[0], 0x11223344u);
    EXPECT_EQ(window[1], 0x55667788u);
}

// On this build DevicePath returns card, system and relative paths unchanged, and a null path
// gives an empty string instead of a crash.
TEST(DeviceSeamPaths, FixedPathsStayAsTheyAre) {
    for (const char* path : {"/mnt/sd/game/VO2V_7KR.bnx", "/etc/pointercal", "/usr/vo2v", "/dev/mem", "data.ini"})
        EXPECT_EQ(seam::DevicePath(path), path);
    EXPECT_EQ(seam::DevicePath(nullptr), "");
}

// Microseconds since the epoch, read through the seam's gettimeofday; a failing call is reported,
// but a value is still returned.
int64_t MicrosNow() {
    timeval now{};
    EXPECT_EQ(seam::GetTimeOfDay(&now), 0);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

TEST(DeviceSeamClock, SleepsLastAtLeastWhatTheyAskAndTheClocksAgree) {
    const int64_t start = MicrosNow();
    const time_t seconds = seam::Time();
    // The seconds value is read between two microsecond readings, so it must lie between their
    // whole seconds if the two clocks agree.
    EXPECT_LE(start / 1000000, static_cast<int64_t>(seconds));
    EXPECT_LE(static_cast<int64_t>(seconds), MicrosNow() / 1000000);

    const timespec twoMillis{0, 2000000};
    timespec remaining{-1, -1};
    EXPECT_EQ(seam::NanoSleep(&twoMillis, &remaining), 0);
    const int64_t afterNanoSleep = MicrosNow();
    EXPECT_GE(afterNanoSleep - start, 2000);

    seam::USleep(3000);
    EXPECT_GE(MicrosNow() - afterNanoSleep, 3000);

    // A tv_nsec of one billion is outside the valid range 0 to 999999999, so the real nanosleep
    // refuses it with EINVAL.
    const timespec bad{0, 1000000000};
    errno = 0;
    EXPECT_EQ(seam::NanoSleep(&bad, nullptr), -1);
    EXPECT_EQ(errno, EINVAL);
}

// A scratch file standing in for a device file or the memory device.
class ScratchFile : public ::testing::Test {
protected:
    // mkstemp replaces the XXXXXX in place, then creates and opens a unique file; path_ is copied
    // afterwards so it holds the real name that TearDown unlinks.
    void SetUp() override {
        std::string pattern = ProcessTempFolder() + "/device_seam_XXXXXX";
        fd_ = mkstemp(pattern.data());
        ASSERT_GE(fd_, 0);
        path_ = pattern;
    }
    void TearDown() override {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }
    int fd_ = -1;
    std::string path_;
};

using DeviceSeamFiles = ScratchFile;

TEST_F(DeviceSeamFiles, OpenReadIoctlAndCloseAreTheSystemCalls) {
    ASSERT_EQ(::write(fd_, "GPIO", 4), 4);
    const int fd = seam::OpenDevice(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char bytes[8] = {};
    EXPECT_EQ(seam::ReadDevice(fd, bytes, sizeof bytes), 4);
    EXPECT_STREQ(bytes, "GPIO");
    winsize size{};
    errno = 0;
    // TIOCGWINSZ on a regular file fails with ENOTTY, which shows that the call reaches the real
    // ioctl.
    EXPECT_EQ(seam::IoctlDevice(fd, TIOCGWINSZ, &size), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(seam::CloseDevice(fd), 0);
    // Closing the same descriptor a second time fails because it is already closed.
    EXPECT_EQ(seam::CloseDevice(fd), -1);

    errno = 0;
    EXPECT_EQ(seam::OpenDevice("/dev/no-such-vo2v-device", O_RDWR), -1);
    EXPECT_EQ(errno, ENOENT);
}

// LoadModule runs its text through the shell and returns the wait status, so "exit 3" decodes to a
// normal exit with status 3.
TEST(DeviceSeamCommands, ModuleLoadsGiveTheShellStatusAndAFailedExecReturns) {
    const int status = seam::LoadModule("exit 3");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    errno = 0;
    // Execl returns only when the exec fails, here with -1 and ENOENT for a path that does not
    // exist.
    EXPECT_EQ(seam::Execl("/no/such/vo2vmenu", "vo2vmenu"), -1);
    EXPECT_EQ(errno, ENOENT);
}

using DeviceSeamMapping = ScratchFile;

// Maps `length` bytes at `physical` of the stand-in file, which is made long
// enough for it, and checks that the mapping is the file's bytes there, both
// ways.
void ExpectSharedMapping(int fd, uint32_t physical, size_t length) {
    SCOPED_TRACE(physical);
    // The file is grown to cover physical + length so every mapped page has file bytes behind it;
    // 0xC0000000 and above do not fit a signed 32-bit offset, which is why the 64-bit calls are
    // used.
    ASSERT_EQ(::ftruncate64(fd, static_cast<off64_t>(physical) + length), 0) << std::strerror(errno);
    const char mark[] = "frame";
    ASSERT_EQ(::pwrite64(fd, mark, sizeof mark, static_cast<off64_t>(physical) + 16),
              static_cast<ssize_t>(sizeof mark));

    void* mapped = seam::MapPhysical(fd, physical, length);
    ASSERT_NE(mapped, nullptr) << std::strerror(errno);
    unsigned char* bytes = static_cast<unsigned char*>(mapped);
    // The mark written at file offset physical + 16 appears at byte 16 of the mapping, so the
    // mapping starts exactly at that file offset.
    EXPECT_STREQ(reinterpret_cast<char*>(bytes + 16), mark);
    seam::WriteRegister32(bytes, 32, 0x0A0B0C0Du);
    uint32_t written = 0;
    // Reading the file back with pread shows that the write through the mapping reached the file,
    // so the mapping is shared and not private.
    ASSERT_EQ(::pread64(fd, &written, sizeof written, static_cast<off64_t>(physical) + 32),
              static_cast<ssize_t>(sizeof written));
    EXPECT_EQ(written, 0x0A0B0C0Du);
    EXPECT_EQ(::munmap(mapped, length), 0);
}

TEST_F(DeviceSeamMapping, MapsTheFileReadWriteAndSharedAtLowAndHighPhysicalAddresses) {
    // Two of the three addresses lie above 2^31, so the offset must pass through MapPhysical
    // without being treated as negative.
    ExpectSharedMapping(fd_, 0x02000000u, 0x10000);  // the upper memory
    ExpectSharedMapping(fd_, 0xC0000000u, 0x1000);   // the system registers
    ExpectSharedMapping(fd_, 0xE0020000u, 0x1000);   // the blitter
}

TEST_F(DeviceSeamMapping, FailsWithoutAMemoryDescriptor) {
    EXPECT_EQ(seam::MapPhysical(-1, 0x02000000u, 0x1000), nullptr);
    const int readOnly = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(readOnly, 0);
    ASSERT_EQ(::ftruncate(fd_, 0x2000), 0);
    // The file is first made 0x2000 bytes long so its size cannot explain the failure; only the
    // read-only descriptor, which cannot back a read-write shared mapping, makes it return null.
    EXPECT_EQ(seam::MapPhysical(readOnly, 0, 0x1000), nullptr);
    ::close(readOnly);
}

}  // namespace
