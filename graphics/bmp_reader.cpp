// The BMP reader of RgbaImage.
#include "graphics/bmp_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/file_warning.h"
#include "files/fopen_case.h"
#include "graphics/picture_file.h"
#include "graphics/rgba_image.h"

namespace {

// Little-endian field reads that remember whether every read succeeded, and
// the system's reason when one failed on an error rather than at the end.
class BmpInput {
public:
    // Wraps an open file without owning it; ReadBmpPicture opens and closes it.
    explicit BmpInput(FILE* file) : file_(file) {}

    uint32_t u8() {
        int c = std::fgetc(file_);
        if (c == EOF) {
            fail();
            return 0;
        }
        return static_cast<uint32_t>(c);
    }
    // The low byte is read in its own statement so the two reads happen in file order; inside one
    // expression their order would be unsequenced.
    uint32_t u16() {
        uint32_t lo = u8();
        return lo | u8() << 8;
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | u16() << 16;
    }
    // A zero count reads nothing; a short read marks the input failed, and the result reflects
    // every earlier failure as well as this one.
    bool bytes(void* out, size_t count) {
        if (count != 0 && std::fread(out, 1, count, file_) != count) fail();
        return ok_;
    }
    bool ok() const { return ok_; }
    // 0 when every failed read met the end of the file.
    int error() const { return error_; }

private:
    // Only the first failure records errno, and only when the stream's error flag is set; reaching
    // the end leaves error_ at 0.
    void fail() {
        if (ok_ && std::ferror(file_)) error_ = errno;
        ok_ = false;
    }

    FILE* file_;
    bool ok_ = true;
    int error_ = 0;
};

// Why a file was not read: the outcome and its cause.
struct BmpFailure {
    BmpOutcome outcome = BmpOutcome::Read;
    std::string cause;
};

BmpFailure Refused(BmpOutcome outcome, std::string cause) { return {outcome, std::move(cause)}; }

// A failed read: the system's reason, or the part of the file that ends early.
BmpFailure ShortRead(const BmpInput& in, const char* part) {
    if (in.error() != 0) return Refused(BmpOutcome::Unreadable, std::strerror(in.error()));
    return Refused(BmpOutcome::Damaged, std::string("the file ends inside its ") + part);
}

struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitsPerPixel = 0;
};

BmpFailure ReadHeaders(BmpInput& in, BmpHeader& header) {
    // An empty or one-byte file fails here with error 0 and is reported as NotBmp, not Damaged.
    // Later reads past the end return 0 and are caught once, at the final ok check.
    if (in.u8() != 'B' || !in.ok() || in.u8() != 'M' || !in.ok()) {
        if (in.error() != 0) return ShortRead(in, "signature");
        return Refused(BmpOutcome::NotBmp, "not a BMP file");
    }
    in.u32();  // file size
    in.u16();  // reserved
    in.u16();
    header.pixelOffset = in.u32();
    header.infoSize = in.u32();
    // The 12-byte info header holds unsigned 16-bit sizes; the 40-byte one holds signed 32-bit
    // sizes, kept signed so a negative height survives until its magnitude is taken.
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
    } else if (in.ok()) {
        return Refused(BmpOutcome::Damaged,
                       "an info header of " + std::to_string(header.infoSize) + " bytes is not read");
    }
    if (!in.ok()) return ShortRead(in, "header");
    return {};
}

// The palette as 4-byte entries B, G, R, x; empty when the file has none.
BmpFailure ReadPalette(BmpInput& in, const BmpHeader& header, std::vector<uint8_t>& palette) {
    // An offset below 55 means no palette, whichever info header the file has.
    if (header.pixelOffset < 55) return {};
    size_t entries;
    if (header.infoSize == 12) {
        if (header.bitsPerPixel > 8) {
            return Refused(BmpOutcome::Damaged,
                           "a palette for " + std::to_string(header.bitsPerPixel) + " bits per pixel");
        }
        // One 3-byte entry per possible index: 8 bits give 256 entries, 768 bytes, each widened to
        // 4 bytes with a zero fourth byte.
        entries = size_t{1} << header.bitsPerPixel;
        palette.assign(entries * 4, 0);
        for (size_t i = 0; i < entries; ++i) {
            if (!in.bytes(&palette[i * 4], 3)) return ShortRead(in, "palette");
        }
        return {};
    }
    // The palette fills the gap from byte 54 to the pixel offset: an offset of 1078 gives 1024
    // bytes, 256 entries, and a trailing partial entry is dropped.
    size_t bytes = header.pixelOffset - 54;
    if (bytes > 256 * 4) return Refused(BmpOutcome::Damaged, "a palette of more than 256 colours");
    palette.assign(bytes, 0);
    if (!in.bytes(palette.data(), bytes)) return ShortRead(in, "palette");
    palette.resize(bytes / 4 * 4);
    return {};
}

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

BmpFailure ReadBmpFile(FILE* file, RgbaImage& image, int32_t key) {
    BmpInput in(file);
    BmpHeader header;
    BmpFailure failure = ReadHeaders(in, header);
    if (failure.outcome != BmpOutcome::Read) return failure;
    uint32_t bits = header.bitsPerPixel;
    if (bits != 8 && bits != 24 && bits != 32) {
        return Refused(BmpOutcome::Damaged, std::to_string(bits) + " bits per pixel are not read");
    }

    // The pixel rows are read from wherever the palette ends; pixelOffset takes part only in this
    // bound and in the palette's size.
    long fileSize = PictureFileSize(file);
    if (fileSize < 0) return Refused(BmpOutcome::Unreadable, SystemCause("its length cannot be told"));
    if (header.pixelOffset > static_cast<uint64_t>(fileSize)) {
        return Refused(BmpOutcome::Damaged, "its pixel data would start past the end of the file");
    }

    std::vector<uint8_t> palette;
    failure = ReadPalette(in, header, palette);
    if (failure.outcome != BmpOutcome::Read) return failure;
    size_t paletteEntries = palette.size() / 4;

    int64_t width = header.width;
    int64_t height = std::llabs(header.height);
    // A negative height only gives the magnitude; rows are taken bottom-up below either way.
    if (width <= 0 || height == 0) {
        return Refused(BmpOutcome::Damaged, "the header gives " + SizeText(header.width, header.height));
    }
    int64_t bytesPerPixel = bits / 8;
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
    int64_t rowBytes = (bytesPerPixel * width + 3) & ~int64_t{3};
    long position = std::ftell(file);
    if (position < 0) return Refused(BmpOutcome::Unreadable, SystemCause("its length cannot be told"));
    // Checking the height against the bytes left, before allocating, keeps rowBytes × height
    // within the file's length, so a header cannot ask for a buffer larger than the file.
    if (height > (fileSize - position) / rowBytes) {
        return Refused(BmpOutcome::Damaged, "the header gives " + SizeText(width, height) + ", more than the " +
                                                std::to_string(fileSize - position) + " bytes after it hold");
    }

    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes * height));
    if (!in.bytes(rows.data(), rows.size())) return ShortRead(in, "pixel data");
    if (!image.resize(width, height)) {
        return Refused(BmpOutcome::Damaged, SizeText(width, height) + " is too large a picture");
    }

    for (int64_t y = 0; y < height; ++y) {
        // Image row 0 comes from the last stored row, since the file stores the bottom row first.
        const uint8_t* source = &rows[static_cast<size_t>((height - 1 - y) * rowBytes)];
        uint8_t* target = image.pixel(0, static_cast<int32_t>(y));
        for (int64_t x = 0; x < width; ++x, target += 4, source += bytesPerPixel) {
            const uint8_t* bgr = source;
            if (bits == 8) {
                // With an empty palette every index is out of range, so an 8-bit file without one
                // fails at its first pixel.
                if (*source >= paletteEntries) {
                    return Refused(BmpOutcome::Damaged, "a pixel points past its palette of " +
                                                            std::to_string(paletteEntries) + " colours");
                }
                bgr = &palette[*source * 4];
            }
            if (MatchesColourKey(bgr[2], bgr[1], bgr[0], key)) continue;  // stays 0, 0, 0, 0
            // The file's B, G, R order becomes R, G, B; a 32-bit pixel's fourth byte is ignored
            // and each pixel kept gets alpha 255.
            target[0] = bgr[2];
            target[1] = bgr[1];
            target[2] = bgr[0];
            target[3] = 255;
        }
    }
    return {};
}

}  // namespace

BmpOutcome ReadBmpPicture(RgbaImage& image, const char* file, int32_t key, std::string& cause) {
    BmpFailure failure;
    // errno is cleared so a reason taken after a failed open or read comes from this call.
    errno = 0;
    if (FILE* f = fopen_case(file, "rb")) {
        failure = ReadBmpFile(f, image, key);
        std::fclose(f);
    } else {
        failure = Refused(BmpOutcome::Unreadable, SystemCause("it cannot be opened"));
    }
    // A failure among the pixels leaves a half-filled image, so any failure releases it.
    if (failure.outcome != BmpOutcome::Read) image.release();
    cause = std::move(failure.cause);
    return failure.outcome;
}

int RgbaImage::readBmp(const char* file, int32_t key) {
    std::string cause;
    return ReadBmpPicture(*this, file, key, cause) == BmpOutcome::Read ? 1 : 0;
}
