#include "graphics/png_writer.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "files/file_channel.h"
#include "graphics/picture_file.h"
#include "graphics/png_messages.h"
#include "graphics/png_stream.h"

void PngWriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (length == 0 || stream == nullptr || stream->file == nullptr) return;
    if (std::fwrite(data, 1, length, stream->file) != length) png_error(png, "Write Error");
}

void PngFlushData(png_structp) {}

namespace {

// Everything after the open; the caller closes the file. True when every
// byte went out.
bool WritePng(const char* file, PngStream* stream, const uint8_t* pixels, int32_t width, int32_t height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(file), PngFileError,
                                              PngFileWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(height > 0 ? height : 0);
    for (int32_t i = 0; i < height; ++i) {
        rows[i] = const_cast<png_bytep>(pixels) + static_cast<size_t>(i) * width * 4;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, stream, PngWriteData, PngFlushData);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_packing(png);
    png_set_bgr(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(stream->file) == 0;
}

}  // namespace

int SavePng(const char* file, const uint8_t* pixels, int32_t width, int32_t height) {
    FILE* f = OpenForWriting(file);
    if (f == nullptr) return 0;
    PngStream stream;
    stream.file = f;
    bool written = WritePng(file, &stream, pixels, width, height);
    return FinishPictureFile(f, file, written) ? 1 : 0;
}
