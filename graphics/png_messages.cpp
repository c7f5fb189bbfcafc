/*
 * Sends each libpng message to WarnAboutFile, naming the file held as the png structure's error
 * pointer; an error then longjmps back to that structure's setjmp point.
 */
#include "graphics/png_messages.h"

#include "core/file_warning.h"

namespace {

const char* FileOf(png_structp png) {
    const auto* name = static_cast<const char*>(png_get_error_ptr(png));
    return name != nullptr ? name : "(picture)";
}

}  // namespace

void PngFileError(png_structp png, png_const_charp message) {
    WarnAboutFile(FileOf(png), "libpng error: %s", message);
    png_longjmp(png, 1);
}

void PngFileWarning(png_structp png, png_const_charp message) {
    WarnAboutFile(FileOf(png), "libpng warning: %s", message);
}
