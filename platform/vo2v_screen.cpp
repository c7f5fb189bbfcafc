// The display's set-up, flip, clock and clean-up.
#include "platform/vo2v_screen.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/hand_over_flush.h"
#include "platform/seam.h"
#include "platform/upper_memory.h"
#include "swr/front_end.h"

// Global display object: as a static, its constructor registers restoreHardware as a hand-over
// flush before main runs, and its destructor runs cleanup at process exit.
Vo2vScreen ScreenInstance;

// These start as frame buffers A and B; openHardware sets them the same way and flipNoReset swaps
// them, so FrontBufferPhys names the buffer the display address registers were last pointed at.
uint32_t FrontBufferPhys = 0x03101000;
uint32_t BackBufferPhys = 0x03381000;
void* SystemRegs = nullptr;
void* BlitterRegs = nullptr;

namespace {

// 16-bit system registers.
constexpr uint32_t RegMemoryControl = 0x0904;
constexpr uint32_t RegClockGate = 0x090A;
constexpr uint32_t RegCpuPll = 0x0910;
constexpr uint32_t RegDisplayStatus = 0x1182;
constexpr uint32_t RegDisplayBaseLow = 0x290E;
constexpr uint32_t RegDisplayBaseHigh = 0x2910;
constexpr uint32_t RegDisplayAddressLow = 0x2912;
constexpr uint32_t RegDisplayAddressHigh = 0x2914;
constexpr uint16_t VerticalSyncBit = 0x0010;

constexpr uint32_t SystemRegsPhys = 0xC0000000;
constexpr uint32_t BlitterRegsPhys = 0xE0020000;
constexpr uint32_t FrameBufferAPhys = 0x03101000;
constexpr uint32_t FrameBufferBPhys = 0x03381000;
constexpr size_t FrameBufferBytes = 320 * 240 * 2;

constexpr uint16_t PllRunning = 0x5904;  // 240 MHz
constexpr uint16_t PllAtExit = 0x4904;   // 200 MHz

// Read in openHardware before it changes them; restoreHardware writes them back.
uint16_t SavedMemoryControl = 0;
uint16_t SavedClockGate = 0;
// Kept across openHardware calls so a reopen reuses this mapping, while frontBuffer is mapped
// again on each open.
uint16_t* FrameBufferB = nullptr;  // mapped once per process

uint16_t ReadSystem(uint32_t reg) { return seam::ReadRegister16(SystemRegs, reg); }
void WriteSystem(uint32_t reg, uint16_t value) { seam::WriteRegister16(SystemRegs, reg, value); }

// There is no recovery: on failure the message is printed and the process exits with status 1, so
// callers never get null.
void* MapOrDie(uint32_t physical, size_t length) {
    void* mapping = seam::MapPhysical(MemDeviceFd, physical, length);
    if (mapping == nullptr) {
        std::printf("Can't map physical memory at 0x%08X\n", static_cast<unsigned>(physical));
        std::exit(1);
    }
    return mapping;
}

// The first loop lets a sync already in progress end and the second waits for the next one to
// begin, so it returns at the start of a fresh sync, not partway through one.
void WaitForVerticalSync() {
    while ((ReadSystem(RegDisplayStatus) & VerticalSyncBit) != 0) {
    }
    while ((ReadSystem(RegDisplayStatus) & VerticalSyncBit) == 0) {
    }
}

}  // namespace

// Integer division truncates, so the setting is the one at or below mhz. Example: 240 gives
// 720000000 / 7372800 = 97, then (97 - 8) << 8 = 0x5900 and | 4 = 0x5904, which is PllRunning; 200
// gives 81 and 0x4904, which is PllAtExit.
uint16_t PllValueForMhz(int32_t mhz) {
    int64_t m = static_cast<int64_t>(mhz) * 3000000 / 7372800;
    return static_cast<uint16_t>(((m - 8) << 8) | 4);
}

Vo2vScreen::Vo2vScreen() {
    // A successful hand-over exec runs no at-exit handler, so the registers
    // and the clock are put back before it as well.
    AddHandOverFlush(&Vo2vScreen::restoreHardware);
}

Vo2vScreen::~Vo2vScreen() { cleanup(); }

void Vo2vScreen::openHardware(int32_t newMode, int32_t newWidth, int32_t newHeight, uint8_t newRotated) {
    InitUpperMemory();
    // A depth buffer from an earlier open is released here, and a new one is taken at the end for
    // the new size.
    if (depthBuffer != nullptr) UpperFree(depthBuffer);
    depthBuffer = nullptr;
    backBuffer = nullptr;

    mode = newMode;
    rotated = newRotated;
    pixelCount = newWidth * newHeight;
    viewX = 0;
    viewY = 0;
    viewW = newWidth;
    viewH = newHeight;
    width = newWidth;
    height = newHeight;
    frontBuffer = nullptr;

    SystemRegs = MapOrDie(SystemRegsPhys, 0x10000);
    BlitterRegs = MapOrDie(BlitterRegsPhys, 0x100);
    std::printf("Got blitter at: %p\n", BlitterRegs);

    // Saved before the first write, so restoreHardware puts back what was there before the display
    // was opened.
    SavedMemoryControl = ReadSystem(RegMemoryControl);
    SavedClockGate = ReadSystem(RegClockGate);
    WriteSystem(RegClockGate, 0xFFFF);
    WriteSystem(RegMemoryControl, ReadSystem(RegMemoryControl) | 0x0400);

    frontBuffer = static_cast<uint16_t*>(MapOrDie(FrameBufferAPhys, FrameBufferBytes));
    if (FrameBufferB == nullptr) {
        FrameBufferB = static_cast<uint16_t*>(MapOrDie(FrameBufferBPhys, FrameBufferBytes));
    }

    WriteSystem(RegCpuPll, PllRunning);
    // Each address half is written and then read back into the matching base register, so both
    // pairs point at buffer A when drawing starts.
    WriteSystem(RegDisplayAddressLow, FrameBufferAPhys & 0xFFFF);
    WriteSystem(RegDisplayBaseLow, ReadSystem(RegDisplayAddressLow));
    WriteSystem(RegDisplayAddressHigh, FrameBufferAPhys >> 16);
    WriteSystem(RegDisplayBaseHigh, ReadSystem(RegDisplayAddressHigh));

    BackBufferPhys = FrameBufferBPhys;
    FrontBufferPhys = FrameBufferAPhys;
    backBuffer = FrameBufferB;

    // Startup comes before the clear because it starts the blitter without waiting; blitClear then
    // clears the back buffer, which is B.
    blitStartup();
    blitClear();
    std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(backBuffer));

    // Two bytes per pixel. It is taken after the back buffer is set so that swr::Reset gets both
    // render targets.
    depthBuffer = static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(newWidth * newHeight * 2)));
    swr::Reset(backBuffer, depthBuffer, newWidth, newHeight);
}

void Vo2vScreen::flipNoReset() {
    // Does nothing until openHardware has mapped the registers.
    if (SystemRegs == nullptr) return;
    std::swap(BackBufferPhys, FrontBufferPhys);
    std::swap(frontBuffer, backBuffer);
    // The blitter is drained after the swap so that an operation still writing the new front
    // buffer finishes before it is shown. The address then changes at the start of a vertical
    // sync.
    waitBlitter();
    WaitForVerticalSync();
    WriteSystem(RegDisplayAddressLow, FrontBufferPhys & 0xFFFF);
    WriteSystem(RegDisplayAddressHigh, FrontBufferPhys >> 16);
}

void Vo2vScreen::flip() {
    if (SystemRegs == nullptr) return;
    flipNoReset();
    // The renderer and the plot hook move to the new back buffer, and any setBlend is dropped, so
    // each frame starts with plain plotting.
    swr::SetRenderTarget(backBuffer, depthBuffer);
    plotHook = &Vo2vScreen::plotPlain;
    blend = 0;
}

void Vo2vScreen::flipIfNeeded() {
    // Brings buffer A back on screen when B is shown, which leaves the display as openHardware set
    // it.
    if (FrontBufferPhys != FrameBufferAPhys) flipNoReset();
}

void Vo2vScreen::setCpuClock(int32_t mhz) {
    if (SystemRegs != nullptr) WriteSystem(RegCpuPll, PllValueForMhz(mhz));
}

void Vo2vScreen::getSize(int32_t* w, int32_t* h) const {
    *w = rotated ? height : width;
    *h = rotated ? width : height;
}

// Source pixel (x, y) lands at row width - 1 - x, column y of a picture height pixels wide; with
// 320 × 240, (0, 0) goes to index 319 × 240 = 76560. A full-size temporary is used because the two
// layouts overlap in place.
void Vo2vScreen::copyRotated(uint16_t* picture) const {
    std::vector<uint16_t> turned(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            size_t from = static_cast<size_t>(y) * width + x;
            turned[static_cast<size_t>(width - 1 - x) * height + y] = picture[from];
        }
    }
    std::copy(turned.begin(), turned.end(), picture);
}

void Vo2vScreen::close() {
    if (depthBuffer != nullptr) UpperFree(depthBuffer);
    depthBuffer = nullptr;
    // With backBuffer null, getPixel returns 0 until the display is opened again.
    backBuffer = nullptr;
}

// Runs from cleanup and as a hand-over flush, and does nothing if the display was never opened. It
// waits for the blitter before the clock is lowered.
void Vo2vScreen::restoreHardware() {
    if (SystemRegs == nullptr) return;
    WriteSystem(RegMemoryControl, SavedMemoryControl);
    WriteSystem(RegClockGate, SavedClockGate);
    waitBlitter();
    WriteSystem(RegCpuPll, PllAtExit);
}

void Vo2vScreen::cleanup() {
    // The depth buffer is released before ShutdownUpperMemory because it came from the
    // upper-memory allocator.
    close();
    std::printf("Cleaning up...");
    restoreHardware();
    ShutdownUpperMemory();
}
