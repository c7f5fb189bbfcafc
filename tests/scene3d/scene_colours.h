#pragma once
// The colours the scene tests draw with, as a program gives them (0xBBGGRR)
// and as the screen shows them (RGB565).
#include <cstdint>

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F, kBlack = 0;
