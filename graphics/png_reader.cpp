/*
 * Reads a PNG through libpng in steps that share the global read structure, info structure and
 * stream. OpenPngReader opens the file and reads and checks the header, ReadPngRows decodes every
 * row into the caller's buffer, and ClosePngReader destroys all three and closes the file.
 * RgbaImage::readPng runs these in that order and turns the rows into RGBA pixels. PngReadData
 * feeds libpng from the stream and counts the bytes it hands over. RestHoldsPicture compares that
 * count with the file size to refuse headers that claim more pixels than the file could hold. On
 * every failure the reader is closed before 0 is returned.
 */
#include "graphics/png_reader.h"

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_warning.h"
#include "files/fopen_case.h"
#include "graphics/picture_file.h"
#include "graphics/png_messages.h"
#include "graphics/png_stream.h"
#include "graphics/rgba_image.h"

namespace {

png_structp PngRead = nullptr;
png_infop PngInfo = nullptr;
PngStream* PngInput = nullptr;
// The open reader's file, which its messages name.
std::string PngFileName;

// Deflate makes no more than 1,032 bytes of a byte of its stream: a match of
// 258 bytes takes at least a bit for its length and one for its distance.
constexpr uint64_t kMaxDeflateExpansion = 1032;

// Whether the rest of the file can hold the picture's compressed rows at
// all. A header that claims more is refused, with a line like libpng's
// naming the file, before any buffer is sized by it; libpng would only fail
// on the missing data after the buffers were taken.
bool RestHoldsPicture(png_structp png, png_infop info, const PngStream& stream, const char* file) {
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const uint64_t bits = uint64_t{width} * height * png_get_channels(png, info) * png_get_bit_depth(png, info);
    const long rest = stream.size - stream.consumed;
    // When the size could not be told (-1) or the header used all of it, rest is not positive and
    // the file is refused. For example, a 1000 × 1000 header with three 8-bit channels needs
    // 3,000,000 bytes of rows, so at least 2,907 bytes must follow it.
    if (rest > 0 && bits / 8 <= uint64_t(rest) * kMaxDeflateExpansion) return true;
    WarnAboutFile(file, "PNG reader: the header gives %u x %u pixels, more than the %ld bytes after it can hold",
                  unsigned(width), unsigned(height), rest > 0 ? rest : 0L);
    return false;
}

}  // namespace

void PngReadData(png_structp png, png_bytep data, png_size_t length) {
    auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
    if (length == 0 || stream == nullptr) return;
    // This is the count RestHoldsPicture subtracts from the file size; it is added before the
    // read, so a short read still counts the full length.
    stream->consumed += static_cast<long>(length);
    // png_error goes to PngFileError, which prints the line and longjmps to the most recent setjmp
    // on this structure.
    if (std::fread(data, 1, length, stream->file) != length) png_error(png, "Read Error");
}

void ClosePngReader() {
    if (PngRead != nullptr) {
        // The info pointer is passed only when it was created.
        png_destroy_read_struct(&PngRead, PngInfo != nullptr ? &PngInfo : nullptr, nullptr);
    }
    PngRead = nullptr;
    PngInfo = nullptr;
    if (PngInput != nullptr) {
        std::fclose(PngInput->file);
        delete PngInput;
        PngInput = nullptr;
    }
}

int OpenPngReader(const char* file, int32_t* width, int32_t* height, int32_t* rowBytes,
                  int32_t* channels) {
    // Only one reader can exist, so any reader left open by an earlier call is destroyed first.
    ClosePngReader();
    FILE* f = fopen_case(file, "rb");
    if (f == nullptr) return 0;
    PngInput = new PngStream;
    PngInput->file = f;
    PngInput->size = PictureFileSize(f);

    // The name is kept in a global so the error pointer handed to libpng stays valid for as long
    // as the reader does.
    PngFileName = file;
    PngRead = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<char*>(PngFileName.c_str()), PngFileError,
                                     PngFileWarning);
    if (PngRead != nullptr) PngInfo = png_create_info_struct(PngRead);
    if (PngInfo == nullptr) {
        ClosePngReader();
        return 0;
    }
    png_set_read_fn(PngRead, PngInput, PngReadData);
    // libpng errors while the header is read land here through PngFileError; the reader is closed
    // and 0 returned.
    if (setjmp(png_jmpbuf(PngRead))) {
        ClosePngReader();
        return 0;
    }

    png_read_info(PngRead, PngInfo);
    if (!RestHoldsPicture(PngRead, PngInfo, *PngInput, file)) {
        ClosePngReader();
        return 0;
    }
    int colourType = png_get_color_type(PngRead, PngInfo);
    int bitDepth = png_get_bit_depth(PngRead, PngInfo);
    // Palettes, grey below 8 bits and tRNS transparency are expanded: a palette becomes RGB, and a
    // tRNS chunk adds an alpha channel, so such RGB files reach readPng as RGBA.
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) ||
        png_get_valid(PngRead, PngInfo, PNG_INFO_tRNS)) {
        png_set_expand(PngRead);
    }
    // 16-bit samples are cut to 8 bits and packed low depths are spread to a byte each; interlace
    // handling lets png_read_image return the full rows.
    if (bitDepth == 16) png_set_strip_16(PngRead);
    if (bitDepth < 8) png_set_packing(PngRead);
    png_set_interlace_handling(PngRead);
    png_read_update_info(PngRead, PngInfo);

    int count = png_get_channels(PngRead, PngInfo);
    // Two channels (grey with alpha) are refused here.
    if (count != 1 && count != 3 && count != 4) {
        ClosePngReader();
        return 0;
    }
    bitDepth = png_get_bit_depth(PngRead, PngInfo);
    if (bitDepth != 8) {
        std::printf("File %s has bit depth %d.\n", file, bitDepth);
        std::puts("Only bit depth of 8 is supported.");
        ClosePngReader();
        return 0;
    }
    colourType = png_get_color_type(PngRead, PngInfo);
    if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB &&
        colourType != PNG_COLOR_TYPE_RGB_ALPHA) {
        std::printf("File %s has unsupported color type.\n", file);
        std::puts("Types GRAY, RGB and RGB_ALPHA are supported.");
        ClosePngReader();
        return 0;
    }
    png_uint_32 w = png_get_image_width(PngRead, PngInfo);
    png_uint_32 h = png_get_image_height(PngRead, PngInfo);
    // The size is checked before any buffer is sized by it; readPng allocates from these results.
    if (!RgbaImage::isPictureSize(w, h)) {
        WarnAboutFile(file, "PNG reader: %u x %u pixels is too large a picture", unsigned(w), unsigned(h));
        ClosePngReader();
        return 0;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    *rowBytes = static_cast<int32_t>(png_get_rowbytes(PngRead, PngInfo));
    *channels = count;
    return 1;
}

int ReadPngRows(uint8_t* buffer, png_bytep* rows) {
    if (PngRead == nullptr) return 0;
    png_uint_32 height = png_get_image_height(PngRead, PngInfo);
    size_t rowBytes = png_get_rowbytes(PngRead, PngInfo);
    // The row pointers index one contiguous buffer of height × row bytes, which the caller sizes
    // from OpenPngReader's results.
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = buffer + i * rowBytes;
    // A new jump point is needed because the one set in OpenPngReader belongs to a frame that has
    // returned. After an error the reader stays open for the caller to close.
    if (setjmp(png_jmpbuf(PngRead))) return 0;
    png_read_image(PngRead, rows);
    return 1;
}

int RgbaImage::readPng(const char* file, int32_t key) {
    int32_t w, h, rowBytes, channels;
    if (!OpenPngReader(file, &w, &h, &rowBytes, &channels)) return 0;
    std::vector<png_bytep> rows(h);
    std::vector<uint8_t> buffer(static_cast<size_t>(rowBytes) * h);
    // resize comes only after the rows are read, so a failed read leaves the picture unchanged.
    // resize also clears the picture to zeros.
    if (!ReadPngRows(buffer.data(), rows.data()) || !resize(w, h)) {
        ClosePngReader();
        return 0;
    }
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* source = rows[y];
        uint8_t* target = pixel(0, y);
        for (int32_t x = 0; x < w; ++x, target += 4, source += channels) {
            // Four channels are copied with their alpha, and the colour key is not applied.
            if (channels == 4) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                target[3] = source[3];
            } else if (channels == 3) {
                // A keyed pixel is skipped and keeps the transparent black that resize wrote; the
                // loop's increment still advances both pointers.
                if (MatchesColourKey(source[0], source[1], source[2], key)) continue;
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                target[3] = 255;
            } else {
                // A grey sample is copied into all three colour bytes, and the key is not applied.
                target[0] = target[1] = target[2] = source[0];
                target[3] = 255;
            }
        }
    }
    // The reader is closed on success as well, so no global state is left behind.
    ClosePngReader();
    return 1;
}
