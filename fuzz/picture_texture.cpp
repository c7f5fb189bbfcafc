// A picture file (BMP or else PNG) made into a sprite texture, then cut,
// turned, transposed, tested for overlap and drawn.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/open_screen.h"
#include "fuzz/support/scratch_files.h"
#include "graphics/rgba_image.h"
#include "graphics/sprite_texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    OpenScreenOnce();
    const std::string path = WriteScratchFile("sprite.pic", data, size);
    SpriteTexture texture;
    texture.loadFile(path.c_str(), 0xFF00FF);
    RgbaImage image;
    if (image.readBmp(path.c_str(), -1) == 1 || image.readPng(path.c_str(), -1) == 1) {
        // A rectangle reaching past the picture's edges on every side.
        const ImageRect rect{-3, image.width + 2, 1, image.height + 5};
        SpriteTexture cut;
        cut.fromImage(image, 0x00FF00, &rect);
    }
    texture.draw(-5, -5, 0, 0, texture.width, texture.height);
    texture.drawStretched(10, 10, 40, 30);
    const int hit = texture.collides(0, 0, texture, 1, 1);
    SpriteTexture turned;
    texture.rotated(hit ? 30.0f : 45.0f, turned);
    turned.transpose();
    return 0;
}
