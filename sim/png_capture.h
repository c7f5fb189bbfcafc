// Writes an RGB565 picture as an 8-bit RGB PNG file (each channel widened by
// repeating its top bits, so white stays white).
#pragma once

#include <cstdint>
#include <string>

namespace sim {

bool WriteRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height);

}  // namespace sim
