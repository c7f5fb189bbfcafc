// The card program run as on the hand-held, from its SD-card folder, under
// the emulator: in a private mount namespace, a sparse file stands in for
// "/dev/mem", ordinary files for "/dev/mmucache", "/dev/GPIO",
// "/dev/touchscreen/wm97xx" and "/etc/pointercal", and a folder for
// "/mnt/sd"; the hardware stand-in (tests/hardware_stand_in) maps the same
// file in a second process. The game goes from the splash into level 1 and
// out through QUIT; the run must print the start-up lines, map what the
// hand-held's program maps, show the simulated build's splash and level-1
// frames, flip only inside the vertical-sync interval and at most once a
// refresh, put the registers and the clock back and exit with status 0.
//
// A machine that does not allow a private mount namespace skips the test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/game/game_run.h"
#include "tests/support/card_process_status.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game_run::ReadFile;

constexpr auto kRunLimit = std::chrono::seconds(120);

// The sparse file reaches the blitter's page; the button file is long enough
// for every read of a run.
constexpr uint64_t kSystemRegisters = 0xC0000000;
constexpr uint64_t kMemoryFileSize = 0xE0021000;
constexpr uint64_t kButtonFileSize = uint64_t{1} << 30;

// Registers the program saves and puts back, and the clock's, before the run.
constexpr uint32_t kMemoryControl = 0x0904;
constexpr uint32_t kClockGate = 0x090A;
constexpr uint32_t kPll = 0x0910;
constexpr uint16_t kMemoryControlBefore = 0x1230;
constexpr uint16_t kClockGateBefore = 0x00C3;
constexpr uint16_t kPllBefore = 0x3904;

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// True for an ELF program for ARM (it runs under the emulator).
bool IsArmProgram(const fs::path& program) {
    const std::string head = ReadFile(program).substr(0, 20);
    return head.size() == 20 && head.compare(0, 4, "\x7F" "ELF") == 0 && head[18] == 40 && head[19] == 0;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void WriteFrame(const game_run::Picture& frame, const fs::path& path) {
    WriteFile(path, std::string(reinterpret_cast<const char*>(frame.pixels.data()), frame.pixels.size() * 2));
}

// A sparse file of `size` bytes; `words` are 16-bit values at their offsets.
void MakeSparseFile(const fs::path& path, uint64_t size, const std::vector<std::pair<uint64_t, uint16_t>>& words) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
    for (const auto& [offset, value] : words)
        ASSERT_EQ(::pwrite(fd, &value, 2, static_cast<off_t>(offset)), 2) << std::strerror(errno);
    ::close(fd);
}

uint16_t SystemRegister(const fs::path& memory, uint32_t offset) {
    uint16_t value = 0;
    const int fd = ::open(memory.c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, &value, 2, static_cast<off_t>(kSystemRegisters + offset)), 2);
    ::close(fd);
    return value;
}

// ------------------------------------------------- in the namespace's process

[[noreturn]] void SetUpFailed(const fs::path& work, const std::string& what) {
    const std::string line = what + ": " + std::strerror(errno) + "\n";
    WriteFile(work / "namespace.log", line);
    _exit(kSetUpFailed);
}

void Mount(const fs::path& work, const char* source, const fs::path& target, const char* type,
           unsigned long flags, const std::string& data = "") {
    if (::mount(source, target.c_str(), type, flags, data.empty() ? nullptr : data.c_str()) != 0)
        SetUpFailed(work, "mount " + target.string());
}

// Binds `source` over a new empty file at `target`.
void BindFile(const fs::path& work, const fs::path& source, const fs::path& target) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) SetUpFailed(work, "create " + target.string());
    ::close(fd);
    Mount(work, source.c_str(), target, nullptr, MS_BIND);
}

pid_t Start(const fs::path& work, std::vector<std::string> command, const fs::path& output,
            const fs::path& folder = "") {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || (!folder.empty() && ::chdir(folder.c_str()) != 0)) SetUpFailed(work, "start " + command[0]);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    SetUpFailed(work, "exec " + command[0]);
}

// The private mount namespace with its stand-ins, then the program and the
// hardware stand-in in it. Writes how the program ended to status.txt.
[[noreturn]] void RunInPrivateNamespace(const fs::path& work) {
    if (::unshare(CLONE_NEWNS) != 0) {
        WriteFile(work / "namespace.log", std::string("no private mount namespace: ") + std::strerror(errno));
        _exit(kNoNamespace);
    }
    Mount(work, nullptr, "/", nullptr, MS_REC | MS_PRIVATE);

    // A /dev of its own: the host's null, zero and random devices and the
    // stand-ins, nothing else.
    fs::create_directory(work / "host-dev");
    Mount(work, "/dev", work / "host-dev", nullptr, MS_BIND | MS_REC);
    Mount(work, "none", "/dev", "tmpfs", 0, "mode=755");
    for (const char* device : {"null", "zero", "random", "urandom"})
        BindFile(work, work / "host-dev" / device, fs::path("/dev") / device);
    ::umount2((work / "host-dev").c_str(), MNT_DETACH);
    BindFile(work, work / "mem", "/dev/mem");
    BindFile(work, work / "mmucache", "/dev/mmucache");
    BindFile(work, work / "gpio", "/dev/GPIO");
    fs::create_directory("/dev/touchscreen");
    BindFile(work, work / "wm97xx", "/dev/touchscreen/wm97xx");

    // /etc as it is with the touch calibration added, and the card at /mnt/sd.
    const fs::path layer = work / "etc-layer";
    fs::create_directory(layer);
    Mount(work, "none", layer, "tmpfs", 0);
    fs::create_directory(layer / "upper");
    fs::create_directory(layer / "work");
    fs::copy_file(work / "pointercal", layer / "upper" / "pointercal");
    Mount(work, "overlay", "/etc", "overlay", 0,
          "lowerdir=/etc,upperdir=" + (layer / "upper").string() + ",workdir=" + (layer / "work").string());
    Mount(work, "none", "/mnt", "tmpfs", 0, "mode=755");
    fs::create_directory("/mnt/sd");
    Mount(work, (work / "sd").c_str(), "/mnt/sd", nullptr, MS_BIND);

    // The hand-held's own sound driver finds no device here: the program
    // runs silently, as it does on a console without sound.
    ::setenv("SDL_AUDIODRIVER", "dsp", 1);
    std::vector<std::string> program = Words(VO2V_LAUNCH);
    program.push_back("./vo2v7k.vpe");
    const pid_t card = Start(work, program, work / "out.txt", "/mnt/sd/vo2v7k");
    std::vector<std::string> standIn = Words(VO2V_LAUNCH);
    for (const std::string& word : {std::string(VO2V_STAND_IN), (work / "mem").string(), std::to_string(card),
                                    (work / "report.txt").string(), (work / "splash.rgb565").string(),
                                    (work / "level1.rgb565").string()})
        standIn.push_back(word);
    const pid_t hardware = Start(work, standIn, work / "stand_in.txt");

    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    int status = 0;
    std::string ending = "stopped after " + std::to_string(kRunLimit.count()) + " s";
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(card, &status, WNOHANG) == card) {
            ending = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                       : "signal " + std::to_string(WTERMSIG(status));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The stand-in first: a program still running then shows its mappings
    // in the report.
    ::kill(hardware, SIGTERM);
    ::waitpid(hardware, &status, 0);
    if (ending.rfind("stopped", 0) == 0) {
        ::kill(card, SIGKILL);
        ::waitpid(card, &status, 0);
    }
    WriteFile(work / "status.txt", ending);
    _exit(0);
}

// ------------------------------------------------------------------- checks

// Each pattern matches a line of `text`, in this order.
::testing::AssertionResult LinesInOrder(const std::string& text, const std::vector<std::string>& patterns) {
    std::istringstream lines(text);
    std::string line;
    for (const std::string& pattern : patterns) {
        const std::regex wanted(pattern);
        bool found = false;
        while (!found && std::getline(lines, line)) found = std::regex_match(line, wanted);
        if (!found) return ::testing::AssertionFailure() << "no line " << pattern << " (in order) in:\n" << text;
    }
    return ::testing::AssertionSuccess();
}

// The value after `key ` on the report's line that starts with it.
std::string ReportValue(const std::string& report, const std::string& key) {
    std::smatch match;
    const std::regex line("(^|\n)" + key + " ([^\n]*)");
    return std::regex_search(report, match, line) ? match[2].str() : "(none)";
}

// The flips the stand-in saw, against the vertical-sync bit: each must come
// inside the interval, and no two in one refresh. Each fault is told with
// when its flip came.
::testing::AssertionResult FlipsInsideTheIntervalOncePerRefresh(const std::string& report) {
    const std::regex line("(^|\n)flip (\\d+) refresh (\\d+) seen (\\d+) us after the rise, "
                          "(inside the interval|(\\d+) us after the fall)");
    std::vector<std::string> faults;
    int flips = 0;
    std::string lastFlip, lastRefresh;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        const std::smatch& flip = *it;
        ++flips;
        if (flip[6].matched)
            faults.push_back("flip " + flip[2].str() + " came outside the vertical-sync interval: seen " +
                             flip[4].str() + " us after the bit rose for refresh " + flip[3].str() + ", " +
                             flip[6].str() + " us after it fell");
        if (flip[3].str() == lastRefresh)
            faults.push_back("flip " + flip[2].str() + " came in refresh " + flip[3].str() + " after flip " +
                             lastFlip + ", " + flip[4].str() + " us after the rise: two flips in one refresh");
        lastFlip = flip[2].str();
        lastRefresh = flip[3].str();
    }
    if (flips == 0) return ::testing::AssertionFailure() << "the stand-in saw no flip";
    if (faults.empty()) return ::testing::AssertionSuccess();
    constexpr size_t kShown = 8;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << faults.size() << " faults in " << flips << " flips:";
    for (size_t i = 0; i < faults.size() && i < kShown; ++i) failure << "\n  " << faults[i];
    if (faults.size() > kShown) failure << "\n  and " << faults.size() - kShown << " more";
    return failure;
}

std::multiset<std::string> ReportMaps(const std::string& report) {
    std::multiset<std::string> maps;
    const std::regex line("(^|\n)map ([^\n]*)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it)
        maps.insert((*it)[2].str());
    return maps;
}

TEST(CardProgram, PlaysFromTheSplashIntoLevelOneAndQuitsOnStandInHardware) {
    if (std::string(VO2V_SIM_BUILD).empty())
        GTEST_SKIP() << "no simulated build to compare with: configure with -DVO2V_SIM_BUILD=<its folder>";
    TempDir scratch("vo2v_card_run");
    const fs::path work = scratch.path();

    // The simulated build's frames of the same moments.
    const fs::path simulated = fs::path(VO2V_SIM_BUILD) / "bin";
    game_run::GameRun reference(simulated);
    ASSERT_EQ(reference.run(VO2V_SOURCE_DIR "/tests/card_program/card_run.input", 60,
                            IsArmProgram(simulated / "vo2v7k") ? VO2V_LAUNCH : ""),
              0)
        << reference.output();
    WriteFrame(reference.frame("splash.png"), work / "splash.rgb565");
    WriteFrame(reference.frame("level1.png"), work / "level1.rgb565");

    fs::create_directory(work / "sd");
    fs::copy(VO2V_CARD_FOLDER, work / "sd" / "vo2v7k", fs::copy_options::recursive);
    MakeSparseFile(work / "mem", kMemoryFileSize,
                   {{kSystemRegisters + kMemoryControl, kMemoryControlBefore},
                    {kSystemRegisters + kClockGate, kClockGateBefore},
                    {kSystemRegisters + kPll, kPllBefore}});
    MakeSparseFile(work / "gpio", kButtonFileSize, {});
    for (const char* empty : {"mmucache", "wm97xx"}) WriteFile(work / empty, "");
    WriteFile(work / "pointercal", "65536 0 0 0 65536 0 65536\n");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunInPrivateNamespace(work);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << ReadFile(work / "namespace.log");
    ASSERT_EQ(WEXITSTATUS(status), 0) << ReadFile(work / "namespace.log");

    const std::string output = ReadFile(work / "out.txt");
    const std::string report = ReadFile(work / "report.txt");
    SCOPED_TRACE("the stand-in's report:\n" + report + ReadFile(work / "stand_in.txt") + "the program's output:\n" +
                 output);
    EXPECT_EQ(ReadFile(work / "status.txt"), "exit 0");
    EXPECT_EQ(ReportValue(report, "steps"), "20 of 20");

    const std::string address = "0x[0-9a-f]+";
    EXPECT_TRUE(LinesInOrder(output, {"Got /dev/mem at " + address, "Got blitter at: " + address,
                                      "BackBuffer is " + address + " \\(virtual\\)", "get pid", "read link",
                                      "exepath via /proc/ = /mnt/sd/vo2v7k/vo2v7k\\.vpe",
                                      "chdir\\(\"/mnt/sd/vo2v7k\"\\) = 1", "Init OK", "Loadbmp", "Bundling",
                                      "OK\\?", "chdir\\(\"/usr/vo2v\"\\) = 0", "exit", "Cleaning up\\.\\.\\."}));
    EXPECT_EQ(output.find("GPIO READ ERROR"), std::string::npos);

    // The upper 32 MB, the system registers, the blitter and both frame
    // buffers, in whole pages.
    EXPECT_EQ(ReportMaps(report), (std::multiset<std::string>{"02000000 02000000", "03101000 00026000",
                                                               "03381000 00026000", "c0000000 00010000",
                                                               "e0020000 00001000"}));

    EXPECT_EQ(ReportValue(report, "frame 0"), "seen") << "the splash";
    EXPECT_EQ(ReportValue(report, "frame 1"), "seen") << "level 1";
    EXPECT_NE(ReportValue(report, "blits"), "0");
    EXPECT_EQ(ReportValue(report, "faults"), "0");
    EXPECT_TRUE(FlipsInsideTheIntervalOncePerRefresh(report));

    // Set up while the game ran (240 MHz), put back at the end (200 MHz).
    EXPECT_EQ(ReportValue(report, "running"), "memory-control 1630 clock-gate ffff pll 5904");
    EXPECT_EQ(SystemRegister(work / "mem", kMemoryControl), kMemoryControlBefore);
    EXPECT_EQ(SystemRegister(work / "mem", kClockGate), kClockGateBefore);
    EXPECT_EQ(SystemRegister(work / "mem", kPll), 0x4904);
}

}  // namespace
