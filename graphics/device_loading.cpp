// The graphics device's picture loaders: a picture file into a sprite or a
// screen slot, read as BMP and, failing that, as PNG.
#include "graphics/opengl_rainbows.h"
#include "graphics/rgba_image.h"

namespace {

// Reads the picture; false when neither reader takes it or it is empty.
bool ReadPicture(RgbaImage& picture, const char* path, int32_t key) {
    if (picture.readPicture(path, key) == 0) return false;
    return picture.width != 0 && picture.height != 0 && picture.data != nullptr;
}

}  // namespace

int OpenGLRainbows::loadSprite(int32_t sprite, const char* path, int32_t key) {
    SpriteInfo* record = info(sprite);
    if (record == nullptr) return 0;
    clearSprite(sprite);
    RgbaImage picture;
    if (!ReadPicture(picture, path, key)) return 0;
    sprites[sprite].fromImage(picture, static_cast<uint32_t>(key), nullptr);
    record->textureWidth = record->width = static_cast<int16_t>(picture.width);
    record->textureHeight = record->height = static_cast<int16_t>(picture.height);
    return 1;
}

int OpenGLRainbows::loadScreenSlot(int32_t slot, const char* path) {
    SpriteTexture* texture = screenSlot(slot);
    if (texture == nullptr) return 0;
    RgbaImage picture;
    if (!ReadPicture(picture, path, -1)) return 0;
    texture->fromImage(picture, 0xFFFFFFFF, nullptr);
    return 1;
}
