// Software drawing on the back buffer: the plot hooks with their blend
// modes, rectangles, lines and pixel reads.
#include "platform/line_steps.h"
#include "platform/vo2v_screen.h"

namespace {

// Red, green and blue fields of an RGB565 pixel. The blend hooks work on each field in place,
// without shifting it down.
constexpr uint32_t ChannelMasks[3] = {0xF800, 0x07E0, 0x001F};

}  // namespace

// Only the low 16 bits count, as a signed value: 65546 becomes 10, and 0x8000 becomes -32768,
// which clamps to -255, as -256 does.
void Vo2vScreen::setBlend(int32_t value) {
    int32_t b = static_cast<int16_t>(value);
    if (b <= -256) b = -255;
    if (b >= 255) b = 255;
    blend = b;
    plotHook = b == 0 ? &Vo2vScreen::plotPlain : b > 0 ? &Vo2vScreen::plotAdd : &Vo2vScreen::plotMix;
}

void Vo2vScreen::plotPlain(uint16_t* destination, uint16_t colour) { *destination = colour; }

// Adds colour scaled by blend / 256 to each destination field, masks off bits below the field, and
// saturates a sum past the mask. Example: blend 128 and red 0x8000 plus 0xF800 × 128 >> 8 = 0x7C00
// give 0xFC00, which is above 0xF800, so red becomes 0xF800.
void Vo2vScreen::plotAdd(uint16_t* destination, uint16_t colour) {
    uint32_t result = 0;
    for (uint32_t mask : ChannelMasks) {
        uint32_t sum = (*destination & mask) + (((colour & mask) * static_cast<uint32_t>(blend)) >> 8);
        result |= sum <= mask ? sum & mask : mask;
    }
    *destination = static_cast<uint16_t>(result);
}

// The weights -blend / 256 for colour and (256 + blend) / 256 for the destination add up to one,
// so no field overflows. With blend -64 the result is a quarter colour and three quarters of what
// was there.
void Vo2vScreen::plotMix(uint16_t* destination, uint16_t colour) {
    uint32_t result = 0;
    for (uint32_t mask : ChannelMasks) {
        uint32_t mixed = (((colour & mask) * static_cast<uint32_t>(-blend)) >> 8) +
                         (((*destination & mask) * static_cast<uint32_t>(256 + blend)) >> 8);
        result |= mixed & mask;
    }
    *destination = static_cast<uint16_t>(result);
}

void Vo2vScreen::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
    // Does nothing before the display has a size.
    if (width == 0 || height == 0) return;
    // Wide arithmetic: the sums below may not wrap.
    int64_t left = x, top = y, columns = w, rows = h;
    // Negative sizes extend left or up: x 10 with w -4 becomes left 6 with 4 columns.
    if (columns < 0) {
        left += columns;
        columns = -columns;
    }
    if (rows < 0) {
        top += rows;
        rows = -rows;
    }
    if (left < 0) {
        columns += left;
        left = 0;
    }
    if (top < 0) {
        rows += top;
        top = 0;
    }
    int64_t xs = left + viewX, ys = top + viewY;
    // Clips to the viewport's right and bottom in screen pixels. A rectangle wholly outside leaves
    // a negative count and draws nothing.
    if (xs + columns > viewX + viewW) columns = viewX + viewW - xs;
    if (ys + rows > viewY + viewH) rows = viewY + viewH - ys;
    if (columns < 0 || rows < 0) return;

    // Plain fills go to the blitter, and blended ones are plotted pixel by pixel through the hook.
    if (blend == 0) {
        blitFill(static_cast<int32_t>(xs), static_cast<int32_t>(ys), static_cast<int32_t>(columns),
                 static_cast<int32_t>(rows), colour);
        return;
    }
    for (int64_t r = 0; r < rows; ++r) {
        uint16_t* row = backBuffer + (ys + r) * width + xs;
        for (int64_t c = 0; c < columns; ++c) plot(row + c, colour);
    }
}

void Vo2vScreen::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
    // Placed by the viewport's origin, clipped to the whole screen.
    const PixelBox screen{-int64_t{viewX}, -int64_t{viewY}, int64_t{width} - 1 - viewX, int64_t{height} - 1 - viewY};
    // With viewX 10 on a 320-wide screen the box runs from -10 to 309. Each pixel is then shifted
    // back by the viewport origin.
    ForEachLinePixelIn(x1, y1, x2, y2, screen, [&](int64_t x, int64_t y) {
        plot(backBuffer + (y + viewY) * width + x + viewX, colour);
    });
}

uint16_t Vo2vScreen::getPixel(int32_t x, int32_t y) const {
    // The sums are done in 64 bits so that a large offset cannot wrap past the bounds check.
    int64_t xs = static_cast<int64_t>(x) + viewX, ys = static_cast<int64_t>(y) + viewY;
    if (backBuffer == nullptr || xs < 0 || xs >= width || ys < 0 || ys >= height) return 0;
    return backBuffer[ys * width + xs];
}
