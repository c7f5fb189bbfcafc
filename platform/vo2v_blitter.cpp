// The blitter operations of the display: every operation writes its
// registers, waits for the blitter, starts it and waits again, then runs the
// fixed closing operation the same way.
#include "platform/seam.h"
#include "platform/vo2v_screen.h"

namespace {

// 32-bit blitter registers.
constexpr uint32_t DstControl = 0x00;
// Each register is a 32-bit word at this byte offset into the BlitterRegs window.
constexpr uint32_t DstAddress = 0x04;
constexpr uint32_t DstStride = 0x08;
constexpr uint32_t SrcControl = 0x0C;
constexpr uint32_t SrcAddress = 0x10;
constexpr uint32_t SrcStride = 0x14;
constexpr uint32_t PatternControl = 0x20;
constexpr uint32_t Foreground = 0x24;
constexpr uint32_t Background = 0x28;
constexpr uint32_t Size = 0x2C;
constexpr uint32_t Control = 0x30;
// Bit 0 reads as set while an operation runs; writing 1 starts one.
constexpr uint32_t Status = 0x34;

// Bytes per back-buffer row: 320 pixels of 2 bytes.
constexpr uint32_t ScreenStride = 640;
// The physical address of the first frame buffer, which the closing and start-up operations target
// whatever the back buffer is.
constexpr uint32_t FrameBufferA = 0x03101000;
constexpr uint32_t OddPixelFlag = 0x10;

// There is no null check here; every public operation except blitStartup tests BlitterRegs before
// writing.
void Write(uint32_t reg, uint32_t value) { seam::WriteRegister32(BlitterRegs, reg, value); }

// This spins with no timeout until bit 0 of Status clears.
void WaitIdle() {
    while ((seam::ReadRegister32(BlitterRegs, Status) & 1) != 0) {
    }
}

// Writing 1 to Status starts the operation already set up, and the wait makes the call return only
// once the blitter is idle again.
void StartAndWait() {
    Write(Status, 1);
    WaitIdle();
}

// A fixed operation on FrameBufferA with size 0x00010020, which is height 1 and width 32. No
// source address is written here.
void RunClosingOperation() {
    Write(DstControl, 0x60);
    Write(DstAddress, FrameBufferA);
    Write(DstStride, 4);
    Write(SrcControl, 0x120);
    Write(PatternControl, 0x30);
    Write(Foreground, 0xFFFFFFFF);
    Write(Background, 0xFFFFFFFF);
    Write(Size, 0x00010020);
    Write(Control, 0x7AA);
    StartAndWait();
}

// Runs the operation whose registers have just been written.
void Run() {
    // The first wait lets any operation still running finish before Status is written.
    WaitIdle();
    StartAndWait();
    RunClosingOperation();
}

// Height goes in the upper 16 bits and width in the lower, so 320 × 240 gives 0x00F00140.
uint32_t SizeValue(int32_t w, int32_t h) {
    return (static_cast<uint32_t>(h) << 16) + static_cast<uint32_t>(w);
}

// Byte address of a pixel; the registers take it word-aligned, with the odd
// half-word told by a flag in the control value.
uint32_t PixelAddress(uint32_t base, int32_t x, int32_t y, uint32_t stride) {
    // Pixels are 2 bytes wide. For example, x 3 and y 2 with a 640-byte stride give base + 1280 +
    // 6 = base + 1286.
    return base + static_cast<uint32_t>(y) * stride + static_cast<uint32_t>(x) * 2;
}
uint32_t WordAddress(uint32_t address) { return address & ~3u; }
// With a word-aligned base, base + 1286 gives the word base + 1284, and since bit 1 is set it also
// gives OddPixelFlag.
uint32_t OddFlag(uint32_t address) { return (address & 2) != 0 ? OddPixelFlag : 0; }

// Sets up everything for a copy into the back buffer except Control, which each caller writes to
// choose a plain or keyed copy. Both strides are in bytes, and `source` is a physical address.
void WriteCopyRegisters(uint32_t source, int32_t sx, int32_t sy, int32_t sourceStride, int32_t dx,
                        int32_t dy, int32_t w, int32_t h) {
    uint32_t to = PixelAddress(BackBufferPhys, dx, dy, ScreenStride);
    uint32_t from = PixelAddress(source, sx, sy, static_cast<uint32_t>(sourceStride));
    Write(DstControl, 0x20 + OddFlag(to));
    Write(DstAddress, WordAddress(to));
    Write(DstStride, ScreenStride);
    Write(SrcControl, 0x1A0 + OddFlag(from));
    Write(SrcAddress, WordAddress(from));
    Write(SrcStride, static_cast<uint32_t>(sourceStride));
    Write(PatternControl, 0);
    Write(Size, SizeValue(w, h));
}

}  // namespace

// Fills the whole 320 × 240 back buffer with 0 (size 0x00F00140). Like every operation here except
// blitStartup, it does nothing while the registers are not mapped.
void Vo2vScreen::blitClear() {
    if (BlitterRegs == nullptr) return;
    Write(DstControl, 0x20);
    Write(DstAddress, BackBufferPhys);
    Write(DstStride, ScreenStride);
    Write(PatternControl, 0x30);
    Write(Foreground, 0);
    Write(Background, 0);
    Write(Size, 0x00F00140);
    Write(Control, 0x3F0);
    Run();
}

// Foreground and background both hold the colour. Nothing is clipped, so the rectangle has to lie
// inside the back buffer.
void Vo2vScreen::blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    if (BlitterRegs == nullptr) return;
    uint32_t to = PixelAddress(BackBufferPhys, x, y, ScreenStride);
    Write(DstControl, 0x20 + OddFlag(to));
    Write(DstAddress, WordAddress(to));
    Write(DstStride, ScreenStride);
    Write(SrcControl, 0);
    Write(PatternControl, 0x30);
    Write(Foreground, colour);
    Write(Background, colour);
    Write(Size, SizeValue(w, h));
    Write(Control, 0x7F0);
    Run();
}

// Control 0x7CC selects the plain copy after the shared register setup.
void Vo2vScreen::blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t sourceStride, int32_t dx,
                          int32_t dy, int32_t w, int32_t h) {
    if (BlitterRegs == nullptr) return;
    WriteCopyRegisters(source, sx, sy, sourceStride, dx, dy, w, h);
    Write(Control, 0x7CC);
    Run();
}

void Vo2vScreen::blitCopyKeyed(uint32_t source, int32_t sx, int32_t sy, int32_t sourceStride, int32_t dx,
                               int32_t dy, int32_t w, int32_t h, uint16_t key) {
    if (BlitterRegs == nullptr) return;
    WriteCopyRegisters(source, sx, sy, sourceStride, dx, dy, w, h);
    // The key colour fills the upper half of Control: key 0xF81F gives 0xF81F0FCC.
    Write(Control, (static_cast<uint32_t>(key) << 16) + 0xFCC);
    Run();
}

// Waits for the blitter, then runs only the closing operation, with no main operation before it.
void Vo2vScreen::blitTrailer() {
    if (BlitterRegs == nullptr) return;
    WaitIdle();
    RunClosingOperation();
}

// There is no null check and no wait before the start, so BlitterRegs must already be mapped. The
// size 0x00010008 is 8 pixels by 1 row.
void Vo2vScreen::blitStartup() {
    Write(DstControl, 0x60);
    Write(DstAddress, FrameBufferA);
    Write(SrcControl, 0x100);
    Write(PatternControl, 0);
    Write(Size, 0x00010008);
    Write(Control, 0x3AA);
    StartAndWait();
}

// Returns once bit 0 of Status clears; it does nothing while the registers are unmapped.
void Vo2vScreen::waitBlitter() {
    if (BlitterRegs != nullptr) WaitIdle();
}
