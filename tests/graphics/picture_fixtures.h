// Picture files made on the fly for the graphics tests: a scratch folder,
// BMP files assembled byte by byte and PNG files written with libpng.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/process_temp_folders.h"

namespace fixtures {

// A fresh folder in the test program's temporary folder, removed with its
// files.
class ScratchFolder {
public:
    ScratchFolder() : path_(MakeTempFolder("pictures")) {}
    ~ScratchFolder() {
        if (!path_.empty()) RemoveFolder(path_);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return bytes;
}

// Little-endian byte assembly.
struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(uint32_t v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
};

// A BMP file: `rows` are the stored rows in file order, each without its
// fill bytes (which are added); palette entries are 3 bytes B, G, R for a
// 12-byte header and 4 bytes for a 40-byte one.
inline std::vector<uint8_t> MakeBmp(uint32_t infoSize, uint32_t bits, int32_t width, int32_t height,
                                    const std::vector<uint8_t>& palette,
                                    const std::vector<std::vector<uint8_t>>& rows) {
    Bytes pixels;
    for (const auto& row : rows) {
        pixels.append(row);
        for (size_t n = row.size(); n % 4 != 0; ++n) pixels.u8(0xEE);
    }
    uint32_t offset = 14 + infoSize + static_cast<uint32_t>(palette.size());
    Bytes file;
    file.u8('B').u8('M').u32(offset + static_cast<uint32_t>(pixels.data.size())).u16(0).u16(0).u32(offset);
    file.u32(infoSize);
    if (infoSize == 12) {
        file.u16(width).u16(height).u16(1).u16(bits);
    } else {
        file.u32(width).u32(height).u16(1).u16(bits).u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0);
    }
    file.append(palette).append(pixels.data);
    return file.data;
}

// A PNG file written by libpng from rows of packed samples as libpng takes
// them (big-endian 16-bit samples, low depths packed from the high bit).
struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette picture
    bool transparentColour = false;     // tRNS of a grey or RGB picture
    png_color_16 transparent{};
    std::vector<std::vector<uint8_t>> rows;
};

inline bool WritePngFile(const std::string& path, const PngLayout& layout) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    for (const auto& row : layout.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) {
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    }
    if (!layout.paletteAlpha.empty()) {
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    } else if (layout.transparentColour) {
        png_color_16 colour = layout.transparent;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Calls `write` while files of this process may not grow past `bytes`: a
// write beyond fails instead of raising a signal.
template <class Write>
void WithFileSizeLimit(rlim_t bytes, Write write) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    write();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
}

// Number of open file descriptors of this process.
inline int OpenDescriptorCount() {
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) ++count;
    }
    return count;
}

}  // namespace fixtures
