// The hand-held's display: two RGB565 frame buffers flipped at vertical sync,
// the 2D blitter (clear, fill, copy, colour-keyed copy), software lines and
// rectangles through a per-pixel plot hook with three blend modes, the depth
// buffer of the software renderer and the CPU clock.
#pragma once

#include <cstdint>

class Vo2vScreen {
public:
    // Writes one pixel: destination pixel address, RGB565 colour.
    using PlotHook = void (Vo2vScreen::*)(uint16_t* destination, uint16_t colour);

    Vo2vScreen();
    ~Vo2vScreen();
    Vo2vScreen(const Vo2vScreen&) = delete;
    Vo2vScreen& operator=(const Vo2vScreen&) = delete;

    // Maps the hardware, sets the display up, clears the back buffer, takes
    // the depth buffer and resets the software renderer.
    void openHardware(int32_t mode, int32_t width, int32_t height, uint8_t rotated);

    // Shows the back buffer from the next vertical sync on; the old front
    // buffer becomes the back buffer, and plotting is plain again.
    void flip();
    // The flip without retargeting the renderer and resetting the blend.
    void flipNoReset();
    // flipNoReset, except while frame buffer A is the one shown.
    void flipIfNeeded();

    // Blend value as a signed 16-bit number, clamped to -255..255: 0 plain,
    // positive additive, negative mix.
    void setBlend(int32_t value);

    // Viewport-relative rectangle, clipped to the viewport.
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
    // Viewport-relative line, clipped to the screen.
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
    // Back-buffer pixel at the viewport-relative position (0 outside).
    uint16_t getPixel(int32_t x, int32_t y) const;

    void plotPlain(uint16_t* destination, uint16_t colour);
    void plotAdd(uint16_t* destination, uint16_t colour);
    void plotMix(uint16_t* destination, uint16_t colour);
    // The current hook on one pixel.
    void plot(uint16_t* destination, uint16_t colour) { (this->*plotHook)(destination, colour); }

    // Blitter operations on the back buffer in screen pixels (no clipping).
    static void blitClear();
    static void blitFill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
    static void blitCopy(uint32_t source, int32_t sx, int32_t sy, int32_t sourceStride, int32_t dx,
                         int32_t dy, int32_t w, int32_t h);
    static void blitCopyKeyed(uint32_t source, int32_t sx, int32_t sy, int32_t sourceStride, int32_t dx,
                              int32_t dy, int32_t w, int32_t h, uint16_t key);
    // The closing operation alone, after waiting for the blitter.
    static void blitTrailer();
    // The operation that starts the blitter when the display opens: run
    // without waiting first and without the closing operation.
    static void blitStartup();
    // Waits while the blitter is busy.
    static void waitBlitter();

    // Width and height, exchanged while `rotated` is set.
    void getSize(int32_t* w, int32_t* h) const;
    // Sets the CPU clock to the PLL setting nearest below `mhz`.
    static void setCpuClock(int32_t mhz);
    // Turns a width × height picture a quarter turn counter-clockwise in place.
    void copyRotated(uint16_t* picture) const;

    // Releases the depth buffer (the first clean-up step).
    void close();
    // Restores the display registers and the CPU clock if they were set up.
    static void restoreHardware();
    // Process-exit clean-up: the depth buffer, the registers and the clock,
    // and the upper-memory allocator.
    void cleanup();

    int32_t mode = 0;
    uint8_t rotated = 1;
    int32_t blend = 0;
    uint16_t* frontBuffer = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t viewW = 0;
    int32_t viewH = 0;
    int32_t pixelCount = 0;
    uint16_t* backBuffer = nullptr;
    uint16_t* depthBuffer = nullptr;
    PlotHook plotHook = &Vo2vScreen::plotPlain;
};

extern Vo2vScreen ScreenInstance;

// Physical addresses of the frame buffer shown and the one drawn.
extern uint32_t FrontBufferPhys;
extern uint32_t BackBufferPhys;
// The mapped system-register (64 KB) and blitter-register (256 bytes) windows.
extern void* SystemRegs;
extern void* BlitterRegs;

// The CPU clock PLL value for a clock of `mhz` MHz.
uint16_t PllValueForMhz(int32_t mhz);
