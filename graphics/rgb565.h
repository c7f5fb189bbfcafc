// Conversions between BASIC colour numbers (0xBBGGRR, red in the low byte),
// picture pixels (R, G, B bytes) and the screen's RGB565 pixels.
#pragma once

#include <cstdint>

// 0xBBGGRR to RGB565: the upper 5 bits of red, 6 of green and 5 of blue; bits
// above 0xFFFFFF are ignored.
inline uint16_t ColourToRgb565(uint32_t c) {
    return static_cast<uint16_t>(((c << 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 19) & 0x001F));
}

// RGB565 to 0xBBGGRR: each channel at the top of its byte, the bits below 0
// (so 0xFFFF reads back as 0xF8FCF8).
inline uint32_t Rgb565ToColour(uint16_t p) {
    uint32_t v = p;
    return ((v << 5) & 0xFC00) | ((v >> 11) << 3) | ((v << 19) & 0xF80000);
}

inline uint16_t RgbToRgb565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
