#include "graphics/rgba_image.h"

#include <cstring>

namespace {

// A picture is only useful when it fits the 32 MB texture pool at 2 bytes a
// pixel; anything larger is refused before a buffer is taken for it.
constexpr int64_t MaxPicturePixels = 0x2000000 / 2;

}  // namespace

bool RgbaImage::isPictureSize(int64_t w, int64_t h) {
    return w > 0 && h > 0 && w <= MaxPicturePixels && h <= MaxPicturePixels &&
           w * h <= MaxPicturePixels;
}

bool RgbaImage::resize(int64_t w, int64_t h) {
    if (!isPictureSize(w, h)) return false;
    int64_t bytes = w * h * 4;
    if (capacity < bytes) {
        delete[] data;
        data = new uint8_t[bytes];
        capacity = static_cast<int32_t>(bytes);
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    std::memset(data, 0, bytes);
    return true;
}

void RgbaImage::release() {
    delete[] data;
    data = nullptr;
    width = 0;
    height = 0;
    capacity = 0;
}
