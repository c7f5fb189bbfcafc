/*
 * Loads pictures and fonts into the graphics device for the BASIC loading commands. Each command
 * first resolves the file name through ResolvedPath, which copies the name into a fixed buffer and
 * asks PrimaryArchive for the path to open; without an archive, or with a name too long for the
 * buffer, nothing is found. The sprite loaders clear the target sprite before resolving, so a
 * failed load leaves it empty. FADEBACKGROUND uses screen slots 2 and 1 for the old screen and the
 * new picture, cross-fades them over FadeMilliseconds with SetAlphaLevel and FLIPSCREEN, and then
 * installs the picture as the background in slot 0.
 */
#include "graphics/loading_commands.h"

#include <cstdio>
#include <cstring>

#include "core/device_time.h"
#include "core/frame_commands.h"
#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "graphics/drawing_commands.h"
#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_screen.h"

namespace {

constexpr double FadeMilliseconds = 1500.0;

// The path to open for a file name: on disk, or unpacked from the archive.
class ResolvedPath {
public:
    explicit ResolvedPath(const DynString& name) {
        // The name plus its terminator must fit in path_, so a name of length kPathSize or more is
        // rejected and found_ stays false.
        if (PrimaryArchive == nullptr || name.getLength() >= sizeof path_) return;
        std::memcpy(path_, name.cStr(), name.getLength() + 1);
        // The archive writes the resolved path back into the same buffer; only a result of 1
        // counts as found.
        found_ = PrimaryArchive->resolve(path_, path_, sizeof path_) == 1;
    }
    bool found() const { return found_; }
    const char* path() const { return path_; }

private:
    char path_[BundleArchive::kPathSize] = {};
    bool found_ = false;
};

void ClearBackground() {
    DeviceInstance->releaseScreenSlot(0);
    Vo2vScreen::blitClear();
}

}  // namespace

void LOADSPRITE(const DynString& file, double sprite) {
    if (DeviceInstance == nullptr) return;
    const int32_t number = TruncateToInt(sprite);
    // Cleared before the name is resolved, so a missing file still empties the sprite.
    DeviceInstance->clearSprite(number);
    ResolvedPath resolved(file);
    if (!resolved.found()) {
        std::printf("LOADSPRITE: failed to open file: %s\n", file.cStr());
        return;
    }
    DeviceInstance->loadSprite(number, resolved.path(), DeviceInstance->transparentColour);
}

double LoadSpriteDefaultKey(const DynString& file, double sprite) {
    if (DeviceInstance == nullptr) return 0.0;
    const int32_t number = TruncateToInt(sprite);
    DeviceInstance->clearSprite(number);
    ResolvedPath resolved(file);
    if (!resolved.found()) return 0.0;
    // Uses the default key instead of the device's transparent colour, and returns the device's
    // 1/0 result.
    return DeviceInstance->loadSprite(number, resolved.path(), OpenGLRainbows::DefaultTransparentColour);
}

void LOADANIMSPRITE(const DynString& file, double sprite, double frameWidth, double frameHeight) {
    if (DeviceInstance == nullptr) return;
    LOADSPRITE(file, sprite);
    int32_t w = 0, h = 0;
    DeviceInstance->getSpriteSize(TruncateToInt(sprite), &w, &h);
    // A width above 0 shows that the load filled the sprite, which LOADSPRITE had just cleared.
    if (w > 0) {
        DeviceInstance->setAnimFrameSize(TruncateToInt(sprite), TruncateToInt(frameWidth), TruncateToInt(frameHeight));
    }
}

void LOADFONT(const DynString& file, double font) {
    const int32_t f = TruncateToInt(font);
    // Clamps to 0..FontCount - 1 and makes that slot current before the device check, so the font
    // still changes without a device.
    const int32_t slot = f >= OpenGLRainbows::FontCount - 1 ? OpenGLRainbows::FontCount - 1 : (f > 0 ? f : 0);
    CurrentFont = slot;
    if (DeviceInstance == nullptr) return;
    ResolvedPath resolved(file);
    // A missing file and a failed load both fall back to the built-in font, so the slot is never
    // left empty.
    if (!resolved.found() || DeviceInstance->loadFont(slot, resolved.path()) == 0) {
        DeviceInstance->installDefaultFont(slot);
    }
}

void LOADBMP(const DynString& file) {
    if (DeviceInstance == nullptr) return;
    std::puts("Loadbmp");
    std::puts("Bundling");
    ResolvedPath resolved(file);
    if (resolved.found()) {
        std::puts("OK?");
        if (DeviceInstance->loadScreenSlot(0, resolved.path()) == 1) {
            DeviceInstance->drawScreenSlot(0);
            return;
        }
    } else {
        std::puts("failed");
    }
    // Reached on any failure, so the old background is dropped instead of kept.
    ClearBackground();
}

void FADEBACKGROUND(const DynString& file) {
    if (DeviceInstance == nullptr) return;
    ResolvedPath resolved(file);
    if (!resolved.found()) return;
    // Slot 2 keeps the current screen and slot 1 the new picture; the background is then dropped
    // so that only the two fading pictures are drawn.
    DeviceInstance->grabScreenSlot(2);
    DeviceInstance->loadScreenSlot(1, resolved.path());
    ClearBackground();

    // The old screen fades out while the new picture fades in.
    const double end = DeviceTime() + FadeMilliseconds;
    // The first step shows 90% of the old screen. After that the level is the fraction of the fade
    // still left, so 750 ms in it is 0.5.
    float level = 0.9f;
    do {
        SetAlphaLevel(level);
        DeviceInstance->drawScreenSlot(2);
        SetAlphaLevel(1.0f - level);
        DeviceInstance->drawScreenSlot(1);
        FLIPSCREEN();
        // FLIPSCREEN may leave no device, and it is checked before the device is used again.
        if (DeviceInstance == nullptr) return;
        level = static_cast<float>((end - DeviceTime()) / FadeMilliseconds);
    } while (level > 0.0f && level < 1.0f);

    DeviceInstance->releaseScreenSlot(1);
    DeviceInstance->releaseScreenSlot(2);
    // The picture becomes the background of later frames, and alpha 0 returns to plain drawing.
    DeviceInstance->loadScreenSlot(0, resolved.path());
    SetAlphaLevel(0.0f);
    DeviceInstance->drawScreenSlot(0);
    FLIPSCREEN();
}
