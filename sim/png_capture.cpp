/*
 * Turns a picture of RGB565 pixels, stored row after row with width times height entries, into an
 * 8-bit RGB PNG written through libpng one row at a time. A libpng error jumps back to the setjmp
 * point and makes the result false, and an opened file is closed on every path.
 */
#include "sim/png_capture.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace sim {

bool WriteRgb565Png(const std::string& path, const uint16_t* pixels, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    // The jump buffer is touched only when both libpng structs exist; a later libpng error lands
    // in the else branch with the writing cut short.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint16_t p = pixels[static_cast<size_t>(y) * width + x];
                // Top bits are repeated into the low bits: 0xFFFF gives r=31, g=63, b=31, each
                // widened to 255, and 0x0000 stays 0.
                unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
                row[3 * x] = static_cast<png_byte>(r << 3 | r >> 2);
                row[3 * x + 1] = static_cast<png_byte>(g << 2 | g >> 4);
                row[3 * x + 2] = static_cast<png_byte>(b << 3 | b >> 2);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    // The result is true only when libpng finished and fclose succeeded too, since buffered bytes
    // may still fail to reach the file at close.
    return std::fclose(file) == 0 && ok;
}

}  // namespace sim
