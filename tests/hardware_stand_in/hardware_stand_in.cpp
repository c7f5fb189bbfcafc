// A stand-in for the hand-held's hardware, for the run of the card program
// on a PC (tests/card_program): it maps the sparse file that stands in for
// "/dev/mem" in a private mount namespace, completes every blitter operation
// by the simulated blitter's rules, raises and lowers the display status's
// vertical-sync bit about 60 times a second and notes when each flip comes
// against it (vertical_sync.h), reads the frame buffers, and feeds the
// program's reads of "/dev/GPIO" the button words of a fixed schedule: the
// game from its splash through the title, the menu and the next-level screen
// into level 1, then out through the pause menu, the game-over screen and the
// menu's QUIT.
//
//   hardware_stand_in SPARSE_FILE PROGRAM_PID REPORT SPLASH LEVEL1
//
// It refuses to run unless "/dev/mem" is SPARSE_FILE (a regular file, mostly
// holes), so that it can never write a machine's real memory. SPLASH and
// LEVEL1 are frames (320 x 240 RGB565) that must appear in the frame buffers.
// On SIGTERM it writes REPORT: how far the schedule came, the frames seen,
// the blitter's operations and faults, the registers while the program ran
// and the program's mappings of "/dev/mem", taken once level 1 was shown (or
// at the end, when the schedule did not get that far), and the refreshes and
// the flips.
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/blit_operation.h"
#include "sim/blitter.h"
#include "sim/display.h"
#include "sim/gpio_buttons.h"
#include "sim/physical_memory.h"
#include "sim/system_registers.h"
#include "tests/hardware_stand_in/vertical_sync.h"

namespace {

using sim::GpioButtons;
using sim::SystemRegisters;

constexpr size_t kBlitterMapped = 0x1000;  // the page that holds its window
constexpr uint32_t kMemoryControl = 0x0904;
constexpr uint32_t kClockGate = 0x090A;

volatile std::sig_atomic_t stopRequested = 0;

uint64_t MicrosNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

void PauseBriefly() {
    const timespec pause{0, 20000};
    nanosleep(&pause, nullptr);
}

// The descriptor of "/dev/mem" when it is the sparse file: the same file, a
// regular one, with fewer blocks than its length asks for. -1 otherwise.
int OpenStandInMemory(const char* sparsePath) {
    const int fd = open("/dev/mem", O_RDWR);
    struct stat mem {}, sparse {};
    if (fd < 0 || fstat(fd, &mem) != 0 || stat(sparsePath, &sparse) != 0) {
        std::fprintf(stderr, "hardware stand-in: cannot look at /dev/mem or %s\n", sparsePath);
        return -1;
    }
    if (!S_ISREG(mem.st_mode) || mem.st_dev != sparse.st_dev || mem.st_ino != sparse.st_ino ||
        static_cast<uint64_t>(mem.st_blocks) * 512 >= static_cast<uint64_t>(mem.st_size)) {
        std::fprintf(stderr, "hardware stand-in: /dev/mem is not the sparse file %s; refusing to run\n",
                     sparsePath);
        close(fd);
        return -1;
    }
    return fd;
}

void* MapOrExit(int fd, uint32_t physical, size_t length) {
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(physical));
    if (mapped == MAP_FAILED) {
        std::fprintf(stderr, "hardware stand-in: cannot map 0x%08X\n", static_cast<unsigned>(physical));
        std::exit(2);
    }
    return mapped;
}

std::vector<uint8_t> ReadFrame(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> frame((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (frame.size() != sim::Display::kFrameBytes) {
        std::fprintf(stderr, "hardware stand-in: %s is no 320 x 240 RGB565 frame\n", path);
        std::exit(2);
    }
    return frame;
}

// The program's reads of "/dev/GPIO", an ordinary file here: each read takes
// the 4 bytes at the descriptor's position and moves it on. The file is long
// and all holes (no button); while buttons are held, their word fills the
// file from the program's position on, far enough ahead.
class ButtonFeed {
public:
    static constexpr uint64_t kAhead = 1 << 20;

    ButtonFeed(pid_t program) : program_(program), file_(open("/dev/GPIO", O_RDWR)) {}

    // The program's position in the file; false when it has no descriptor of it.
    bool ReaderPosition(uint64_t* position) {
        if (descriptor_ < 0 || !ReadPosition(position)) {
            descriptor_ = FindDescriptor();
            if (descriptor_ < 0 || !ReadPosition(position)) return false;
        }
        return true;
    }

    // Holds the buttons of `word` (0: none) from the program's next read on.
    void Hold(uint32_t word) {
        word_ = word;
        uint64_t position = 0;
        if (!ReaderPosition(&position)) return;  // no reader yet, or no more
        if (word_ != 0) {
            Fill(position, position + kAhead);
        } else if (filledTo_ > position) {
            Fill(position, filledTo_);
            filledTo_ = position;
        }
    }

    // Keeps the held word ahead of the program's reads.
    void Serve() {
        uint64_t position = 0;
        if (word_ == 0 || !ReaderPosition(&position) || filledTo_ >= position + kAhead / 2) return;
        Fill(filledTo_ > position ? filledTo_ : position, position + kAhead);
    }

    uint32_t Word() const { return word_; }

private:
    // Writes the word held now over [from, to) and notes how far it goes.
    void Fill(uint64_t from, uint64_t to) {
        const std::vector<uint32_t> words(4096, word_);
        if (word_ != 0) filledTo_ = to;
        while (from < to) {
            const uint64_t bytes = to - from < words.size() * 4 ? to - from : words.size() * 4;
            if (pwrite(file_, words.data(), bytes, static_cast<off_t>(from)) <= 0) return;
            from += bytes;
        }
    }

    bool ReadPosition(uint64_t* position) {
        std::ifstream info("/proc/" + std::to_string(program_) + "/fdinfo/" + std::to_string(descriptor_));
        std::string key;
        unsigned long long value = 0;
        if (!(info >> key >> value) || key != "pos:") return false;
        *position = value;
        return true;
    }

    int FindDescriptor() const {
        const std::string folder = "/proc/" + std::to_string(program_) + "/fd";
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return -1;
        int found = -1;
        while (dirent* entry = readdir(dir)) {
            char target[64] = {};
            const std::string link = folder + "/" + entry->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::strcmp(target, "/dev/GPIO") == 0) found = std::atoi(entry->d_name);
        }
        closedir(dir);
        return found;
    }

    const pid_t program_;
    const int file_;
    int descriptor_ = -1;
    uint32_t word_ = 0;
    uint64_t filledTo_ = 0;  // the file holds the last word held up to here
};

// One step of the schedule.
struct Step {
    enum Kind {
        kFrame,          // wait until a frame buffer holds the frame, for at most `count` flips
        kFlips,          // let `count` flips pass with nothing held
        kHoldForFlips,   // hold `buttons` while `count` flips pass
        kHoldUntilSpin,  // hold `buttons` until the program has read them `count` times
    } kind;
    uint32_t buttons;
    int count;
    int frame;  // kFrame: 0 the splash, 1 level 1
};

// A B press that the game takes, then waits for its release in a loop of reads.
constexpr int kSpinReads = 4000;
const Step kSchedule[] = {
    {Step::kFrame, 0, 4, 0},                                  // the splash, shown once loaded
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // splash -> title
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // title -> menu
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // menu: start a game
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // next-level screen -> level 1
    {Step::kFrame, 0, 300, 1},                                // level 1 with nothing held
    {Step::kHoldUntilSpin, GpioButtons::kA, kSpinReads, 0},   // pause
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldForFlips, GpioButtons::kDown, 2, 0},          // "Quit game"
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // quit: the game-over screen
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // game over -> menu
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldForFlips, GpioButtons::kUp, 2, 0},            // the menu wraps round to QUIT
    {Step::kFlips, 0, 2, 0},
    {Step::kHoldUntilSpin, GpioButtons::kB, kSpinReads, 0},   // QUIT: the program ends
};
constexpr int kStepCount = sizeof kSchedule / sizeof kSchedule[0];

class StandIn {
public:
    StandIn(int memory, pid_t program, std::vector<uint8_t> splash, std::vector<uint8_t> level1)
        : program_(program),
          buttons_(program),
          system_(static_cast<volatile uint16_t*>(
              MapOrExit(memory, SystemRegisters::kPhysical, SystemRegisters::kSize))),
          sync_(system_, program, [this](uint64_t* position) { return buttons_.ReaderPosition(position); }) {
        frames_[0] = std::move(splash);
        frames_[1] = std::move(level1);
        ram_ = {static_cast<uint8_t*>(MapOrExit(memory, sim::PhysicalMemory::kBase, sim::PhysicalMemory::kSize)),
                sim::PhysicalMemory::kBase, sim::PhysicalMemory::kSize};
        blitter_ = static_cast<volatile uint32_t*>(MapOrExit(memory, sim::Blitter::kPhysical, kBlitterMapped));
    }

    void Run() {
        int idle = 0;
        StartStep();
        while (!stopRequested) {
            bool busy = CompleteBlit();
            const uint64_t now = MicrosNow();
            sync_.LookAtDisplayAddress(now);
            if (sync_.RiseDue(now)) CheckFrames();
            if (sync_.Advance(now)) busy = true;
            if (step_ < kStepCount) AdvanceSchedule();
            buttons_.Serve();
            if (busy) idle = 0;
            else if (++idle > 200) PauseBriefly();
        }
        if (whileRunning_.empty()) NoteWhileRunning();
    }

    void WriteReport(const char* path) const {
        std::FILE* out = std::fopen(path, "w");
        if (out == nullptr) return;
        std::fprintf(out, "steps %d of %d\n", step_, kStepCount);
        for (int i = 0; i < 2; ++i) std::fprintf(out, "frame %d %s\n", i, seen_[i] ? "seen" : "not seen");
        std::fprintf(out, "blits %llu\nfaults %zu\n", static_cast<unsigned long long>(blits_), faults_.size());
        for (const std::string& fault : faults_) std::fprintf(out, "fault %s\n", fault.c_str());
        std::fputs(whileRunning_.c_str(), out);
        sync_.Report(out);
        std::fclose(out);
    }

private:
    // A started operation runs at once; the status then reads idle.
    bool CompleteBlit() {
        if ((blitter_[sim::kStatus / 4] & 1) == 0) return false;
        uint32_t registers[sim::kStatus / 4 + 1];
        for (uint32_t i = 0; i <= sim::kStatus / 4; ++i) registers[i] = blitter_[i];
        sync_.BeforeBlit(MicrosNow());
        sim::BlitFault fault;
        if (!sim::RunBlitOperation(registers, ram_, &fault) && faults_.size() < 10)
            faults_.push_back(fault.kind + ": " + fault.detail);
        ++blits_;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        blitter_[sim::kStatus / 4] = 0;
        return true;
    }

    // Each flip waits for the bit to rise, so a frame the program finished
    // is whole in one of the buffers just before a rise: the one shown, or
    // the one it will show after this rise.
    void CheckFrames() {
        if (step_ >= kStepCount || kSchedule[step_].kind != Step::kFrame) return;
        const std::vector<uint8_t>& wanted = frames_[kSchedule[step_].frame];
        for (uint32_t buffer : VerticalSync::kFrameBuffers) {
            if (std::memcmp(ram_.At(buffer), wanted.data(), wanted.size()) == 0) seen_[kSchedule[step_].frame] = true;
        }
    }

    void StartStep() {
        if (step_ >= kStepCount) return;
        const Step& step = kSchedule[step_];
        stepFlips_ = sync_.Flips();
        stepReads_ = 0;
        uint64_t position = 0;
        if (buttons_.ReaderPosition(&position)) stepReads_ = position / 4;
        if (step.kind == Step::kHoldForFlips || step.kind == Step::kHoldUntilSpin) buttons_.Hold(step.buttons);
    }

    void AdvanceSchedule() {
        const Step& step = kSchedule[step_];
        const int flips = sync_.Flips() - stepFlips_;
        bool done = false;
        switch (step.kind) {
            case Step::kFrame:
                done = seen_[step.frame] || flips > step.count;
                if (done && step.frame == 1) NoteWhileRunning();
                break;
            case Step::kFlips:
            case Step::kHoldForFlips: done = flips >= step.count; break;
            case Step::kHoldUntilSpin: {
                uint64_t position = 0;
                // A program that no longer reads the buttons has ended.
                done = !buttons_.ReaderPosition(&position) ||
                       position / 4 >= stepReads_ + static_cast<uint64_t>(step.count);
                break;
            }
        }
        if (!done) return;
        if (buttons_.Word() != 0) buttons_.Hold(0);
        ++step_;
        StartStep();
    }

    // The registers the program set up and its mappings of "/dev/mem".
    void NoteWhileRunning() {
        char line[128];
        std::snprintf(line, sizeof line, "running memory-control %04x clock-gate %04x pll %04x\n",
                      system_[kMemoryControl / 2], system_[kClockGate / 2],
                      system_[SystemRegisters::kPll / 2]);
        whileRunning_ = line;
        std::ifstream maps("/proc/" + std::to_string(program_) + "/maps");
        std::string entry;
        while (std::getline(maps, entry)) {
            unsigned long long from = 0, to = 0, offset = 0;
            char path[64] = {};
            if (std::sscanf(entry.c_str(), "%llx-%llx %*s %llx %*s %*s %63s", &from, &to, &offset, path) == 4 &&
                std::strcmp(path, "/dev/mem") == 0) {
                std::snprintf(line, sizeof line, "map %08llx %08llx\n", offset, to - from);
                whileRunning_ += line;
            }
        }
    }

    const pid_t program_;
    ButtonFeed buttons_;
    sim::PhysicalRam ram_{};
    volatile uint16_t* const system_;
    VerticalSync sync_;
    volatile uint32_t* blitter_ = nullptr;
    std::vector<uint8_t> frames_[2];
    bool seen_[2] = {false, false};
    int step_ = 0;
    int stepFlips_ = 0;
    uint64_t stepReads_ = 0;
    uint64_t blits_ = 0;
    std::vector<std::string> faults_;
    std::string whileRunning_;
};

void RequestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: hardware_stand_in SPARSE_FILE PROGRAM_PID REPORT SPLASH LEVEL1\n");
        return 2;
    }
    const int memory = OpenStandInMemory(argv[1]);
    if (memory < 0) return 2;
    std::signal(SIGTERM, RequestStop);
    StandIn standIn(memory, static_cast<pid_t>(std::atoi(argv[2])), ReadFrame(argv[4]), ReadFrame(argv[5]));
    standIn.Run();
    standIn.WriteReport(argv[3]);
    return 0;
}
