// RgbaImage::readPicture: the BMP reader, then the PNG reader, and one line
// on standard error from the reader that applies when neither takes the file.
#include <strings.h>

#include <cstring>
#include <string>

#include "core/file_warning.h"
#include "files/file_signature.h"
#include "graphics/bmp_reader.h"
#include "graphics/rgba_image.h"

namespace {

bool StartsAsPng(const char* file) {
    static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return FileStartsWith(file, kPngSignature, sizeof kPngSignature);
}

bool NamedBmp(const char* file) {
    const size_t length = std::strlen(file);
    return length >= 4 && strcasecmp(file + length - 4, ".bmp") == 0;
}

}  // namespace

int RgbaImage::readPicture(const char* file, int32_t key) {
    std::string cause;
    switch (ReadBmpPicture(*this, file, key, cause)) {
        case BmpOutcome::Read:
            return 1;
        case BmpOutcome::Unreadable:  // no reader gets a byte of it
            WarnAboutFile(file, "%s", cause.c_str());
            return 0;
        case BmpOutcome::Damaged:  // a BMP file: the PNG reader would only find it is no PNG
            WarnAboutFile(file, "BMP reader: %s", cause.c_str());
            return 0;
        case BmpOutcome::NotBmp:
            break;
    }
    // A file named as a BMP that is no PNG either is reported as the BMP it
    // should have been; any other goes to the PNG reader, which says why.
    if (NamedBmp(file) && !StartsAsPng(file)) {
        WarnAboutFile(file, "BMP reader: %s", cause.c_str());
        return 0;
    }
    return readPng(file, key);
}
