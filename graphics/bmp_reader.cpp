// The BMP reader of RgbaImage.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/fopen_case.h"
#include "graphics/picture_file.h"
#include "graphics/rgba_image.h"

namespace {

// Little-endian field reads that remember whether every read succeeded.
class BmpInput {
public:
    explicit BmpInput(FILE* file) : file_(file) {}

    uint32_t u8() {
        int c = std::fgetc(file_);
        if (c == EOF) {
            ok_ = false;
            return 0;
        }
        return static_cast<uint32_t>(c);
    }
    uint32_t u16() {
        uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | u16() << 16;
    }
    bool bytes(void* out, size_t count) {
        if (count != 0 && std::fread(out, 1, count, file_) != count) ok_ = false;
        return ok_;
    }
    bool ok() const { return ok_; }

private:
    FILE* file_;
    bool ok_ = true;
};

struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
};

bool ReadHeaders(BmpInput& in, BmpHeader& header) {
    if (in.u8() != 'B' || !in.ok() || in.u8() != 'M' || !in.ok()) return false;
    in.u32();  // file size
    in.u16();  // reserved
    in.u16();
    header.pixelOffset = in.u32();
    header.infoSize = in.u32();
    if (header.infoSize == 12) {
        header.width = in.u16();
        header.height = in.u16();
        in.u16();  // planes
        header.bitsPerPixel = in.u16();
    } else if (header.infoSize == 40) {
        header.width = static_cast<int32_t>(in.u32());
        header.height = static_cast<int32_t>(in.u32());
        in.u16();  // planes
        header.bitsPerPixel = in.u16();
        for (int i = 0; i < 6; ++i) in.u32();  // compression .. colours important
    } else {
        return false;
    }
    return in.ok();
}

// The palette as 4-byte entries B, G, R, x; empty when the file has none.
bool ReadPalette(BmpInput& in, const BmpHeader& header, std::vector<uint8_t>& palette) {
    if (header.pixelOffset < 55) return true;
    size_t entries;
    if (header.infoSize == 12) {
        if (header.bitsPerPixel > 8) return false;
        entries = size_t{1} << header.bitsPerPixel;
        palette.assign(entries * 4, 0);
        for (size_t i = 0; i < entries; ++i) {
            if (!in.bytes(&palette[i * 4], 3)) return false;
        }
        return true;
    }
    size_t bytes = header.pixelOffset - 54;
    if (bytes > 256 * 4) return false;
    palette.assign(bytes, 0);
    if (!in.bytes(palette.data(), bytes)) return false;
    palette.resize(bytes / 4 * 4);
    return true;
}

bool ReadBmpFile(FILE* file, RgbaImage& image, int32_t key) {
    BmpInput in(file);
    BmpHeader header;
    if (!ReadHeaders(in, header)) return false;
    uint32_t bits = header.bitsPerPixel;
    if (bits != 8 && bits != 24 && bits != 32) return false;

    long fileSize = PictureFileSize(file);
    if (fileSize < 0 || header.pixelOffset > static_cast<uint64_t>(fileSize)) return false;

    std::vector<uint8_t> palette;
    if (!ReadPalette(in, header, palette)) return false;
    size_t paletteEntries = palette.size() / 4;

    int64_t width = header.width;
    int64_t height = std::llabs(header.height);
    if (width <= 0 || height == 0) return false;
    int64_t bytesPerPixel = bits / 8;
    int64_t rowBytes = (bytesPerPixel * width + 3) & ~int64_t{3};
    long position = std::ftell(file);
    if (position < 0 || height > (fileSize - position) / rowBytes) return false;

    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes * height));
    if (!in.bytes(rows.data(), rows.size())) return false;
    if (!image.resize(width, height)) return false;

    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* source = &rows[static_cast<size_t>((height - 1 - y) * rowBytes)];
        uint8_t* target = image.pixel(0, static_cast<int32_t>(y));
        for (int64_t x = 0; x < width; ++x, target += 4, source += bytesPerPixel) {
            const uint8_t* bgr = source;
            if (bits == 8) {
                if (*source >= paletteEntries) return false;
                bgr = &palette[*source * 4];
            }
            if (MatchesColourKey(bgr[2], bgr[1], bgr[0], key)) continue;  // stays 0, 0, 0, 0
            target[0] = bgr[2];
            target[1] = bgr[1];
            target[2] = bgr[0];
            target[3] = 255;
        }
    }
    return true;
}

}  // namespace

int RgbaImage::readBmp(const char* file, int32_t key) {
    FILE* f = fopen_case(file, "rb");
    bool ok = f != nullptr && ReadBmpFile(f, *this, key);
    if (f != nullptr) std::fclose(f);
    if (!ok) release();
    return ok ? 1 : 0;
}
