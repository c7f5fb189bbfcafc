#pragma once
// 1.0 in the renderer's 16.16 fixed point.
#include <cstdint>

constexpr std::int32_t One = 0x10000;
