// Runs frames on the simulated hand-held until its input script ends the
// process: each frame fills the back buffer with the button word's low 16
// bits as a colour, puts a white 4 x 4 square under a pen that is down,
// writes the device time in milliseconds into the first two pixels, flips at
// vertical sync and waits for the next frame time. Like a program's exit
// handlers, its own reads the clock once more at the end.
//   script_probe            the frame loop
//   script_probe frames N   N frames of it, then exits 0
//   script_probe exec PATH  hands over to PATH through the seam
//   script_probe badblit    fills outside RAM three times, then exits 0
#include <fcntl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/seam.h"

namespace {

constexpr uint32_t kFrameA = 0x03101000, kFrameB = 0x03381000;

uint64_t NowMicros() {
    struct timeval t;
    seam::GetTimeOfDay(&t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_usec);
}

void Fill(void* blitter, uint32_t address, uint16_t colour) {
    const uint32_t regs[][2] = {{0x00, 0x20}, {0x04, address}, {0x08, 640}, {0x0C, 0},
                                {0x20, 0x30}, {0x24, colour},  {0x28, colour},
                                {0x2C, (240u << 16) | 320u},  {0x30, 0x7F0}};
    for (const auto& r : regs) seam::WriteRegister32(blitter, r[0], r[1]);
    seam::WriteRegister32(blitter, 0x34, 1);
    while (seam::ReadRegister32(blitter, 0x34) & 1) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::atexit([] { NowMicros(); });
    if (argc == 3 && std::strcmp(argv[1], "exec") == 0) {
        seam::Execl(argv[2], argv[2]);
        std::perror("exec");
        return 1;
    }
    int mem = seam::OpenDevice("/dev/mem", O_RDWR);
    if (argc == 2 && std::strcmp(argv[1], "badblit") == 0) {
        void* blitter = seam::MapPhysical(mem, 0xE0020000, 0x100);
        for (int i = 0; i < 3; ++i) Fill(blitter, 0x04000000, 0);
        return 0;
    }
    void* system = seam::MapPhysical(mem, 0xC0000000, 0x10000);
    void* blitter = seam::MapPhysical(mem, 0xE0020000, 0x100);
    auto* frameA = static_cast<uint16_t*>(seam::MapPhysical(mem, kFrameA, 153600));
    auto* frameB = static_cast<uint16_t*>(seam::MapPhysical(mem, kFrameB, 153600));
    int gpio = seam::OpenDevice("/dev/GPIO", O_RDWR | O_NONBLOCK);
    int touch = seam::OpenDevice("/dev/touchscreen/wm97xx", O_RDONLY);
    if (!system || !blitter || !frameA || !frameB || gpio < 0 || touch < 0) return 3;

    seam::WriteRegister16(system, 0x2912, kFrameA & 0xFFFF);
    seam::WriteRegister16(system, 0x2914, kFrameA >> 16);
    uint32_t backPhys = kFrameB;
    uint16_t* back = frameB;
    const long frames = argc == 3 && std::strcmp(argv[1], "frames") == 0 ? std::atol(argv[2]) : -1;
    uint64_t deadline = NowMicros();
    for (long frame = 0; frame != frames; ++frame) {
        uint32_t word = 0;
        seam::ReadDevice(gpio, &word, 4);
        uint16_t event[8];
        seam::ReadDevice(touch, event, sizeof event);

        Fill(blitter, backPhys, static_cast<uint16_t>(word));
        if (event[0] != 0) {
            // The default calibration.
            int x = (-1501397 + 6203 * event[1]) >> 16;
            int y = (16132680 - 4200 * event[2]) >> 16;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    if (x + i < 320 && y + j < 240) back[(y + j) * 320 + x + i] = 0xFFFF;
        }
        uint64_t ms = (NowMicros() / 1000) % 100000000;
        back[0] = static_cast<uint16_t>(ms);
        back[1] = static_cast<uint16_t>(ms >> 16);

        while (seam::ReadRegister16(system, 0x1182) & 0x10) {
        }
        while (!(seam::ReadRegister16(system, 0x1182) & 0x10)) {
        }
        seam::WriteRegister16(system, 0x2912, backPhys & 0xFFFF);
        seam::WriteRegister16(system, 0x2914, backPhys >> 16);
        backPhys = backPhys == kFrameA ? kFrameB : kFrameA;
        back = back == frameA ? frameB : frameA;

        deadline += 16667;
        while (NowMicros() < deadline) {
        }
    }
    return 0;
}
