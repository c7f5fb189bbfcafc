#include "graphics/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "files/whole_file_output.h"
#include "graphics/png_messages.h"

namespace {

// libpng's write callback: the bytes go to the output behind its I/O pointer.
// A write that fails ends the writing; the output names the failure itself.
void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<WholeFileOutput*>(png_get_io_ptr(png));
    if (length > 0 && !out->write(data, length)) png_longjmp(png, 1);
}

void PngFlushData(png_structp) {}

// libpng's errors while writing end the writing; the output names the file
// with libpng's words, once.
void PngWriteError(png_structp png, png_const_charp message) {
    if (auto* out = static_cast<WholeFileOutput*>(png_get_io_ptr(png)))
        out->giveUp(std::string("libpng error: ") + message);
    png_longjmp(png, 1);
}

// Everything after the output is begun; any failure is left in `out`.
void WritePng(WholeFileOutput* out, const uint8_t* pixels, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(out->name().c_str()),
                                              PngWriteError, PngFileWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        out->giveUp("libpng cannot be started");
        return;
    }
    png_set_write_fn(png, out, PngWriteData, PngFlushData);
    std::vector<png_bytep> rows(height > 0 ? height : 0);
    for (int32_t i = 0; i < height; ++i) {
        rows[i] = const_cast<png_bytep>(pixels) + static_cast<size_t>(i) * width * 4;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return;
    }
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_packing(png);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

int SavePng(const char* file, const uint8_t* pixels, int32_t width, int32_t height) {
    WholeFileOutput out(file);
    if (out.good()) WritePng(&out, pixels, width, height);
    return out.finish() ? 1 : 0;
}
