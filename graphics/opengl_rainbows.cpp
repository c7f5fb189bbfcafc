// The graphics device's tables, its open, its frame end with the frame
// pacing, the viewport and the small settings.
#include "graphics/opengl_rainbows.h"

#include <cmath>
#include <cstring>

#include "core/device_time.h"
#include "graphics/rgba_image.h"
#include "platform/seam.h"
#include "platform/vo2v_screen.h"
#include "swr/front_end.h"

OpenGLRainbows* DeviceInstance = nullptr;

OpenGLRainbows::OpenGLRainbows() {
    // Allocated before the clearing loop, because clearSprite finds no record while spriteInfo is
    // null.
    spriteInfo = new SpriteInfo[SpriteCount]();
    for (int32_t n = 0; n < SpriteCount; ++n) clearSprite(n);
    for (SpriteTexture& slot : screenSlots) slot.release();
}

OpenGLRainbows::~OpenGLRainbows() {
    // The active render target is ended before the sprites and records it may use are released.
    endRenderTarget();
    for (int32_t n = 0; n < SpriteCount; ++n) clearSprite(n);
    for (SpriteTexture& slot : screenSlots) slot.release();
    // Deleted only after every sprite is cleared, since clearSprite reaches the records through
    // info().
    delete[] spriteInfo;
    spriteInfo = nullptr;
    if (BoundSprite >= 0) bindSpriteTexture(-1);
}

int OpenGLRainbows::open(const char*, int32_t newWidth, int32_t newHeight, int32_t bits, int32_t fps,
                         int32_t newOption, int32_t) {
    setFrameRate(fps);
    option = newOption;
    bitsArgument = bits;
    height = newHeight;
    width = newWidth;
    fullScreen = 0;
    ScreenInstance.openHardware(0, newWidth, newHeight, 0);
    // The first deadline is the moment of opening, so the first endFrame does not wait.
    nextDeadline = now();
    setViewport(0, 0, 0, 0);
    // Set last: clearSprite zeroes the handles only once this is 1.
    isOpen = 1;
    return 1;
}

// 60 fps gives a period of about 16.67 ms; 0 or a negative rate gives 2 ms.
void OpenGLRainbows::setFrameRate(int32_t fps) { framePeriod = fps > 0 ? 1000.0 / fps : 2.0; }

int OpenGLRainbows::setFullScreen() {
    fullScreen = 1;
    return 1;
}

int OpenGLRainbows::clearFullScreen() {
    fullScreen = 0;
    return 1;
}

double OpenGLRainbows::now() const { return DeviceTimeSince(timerStart); }

void OpenGLRainbows::resetTimer() { seam::GetTimeOfDay(&timerStart); }

double OpenGLRainbows::endFrame() {
    endRenderTarget();
    Vo2vScreen& screen = ScreenInstance;
    screen.flip();
    if (screenSlots[0].height != 0) {
        screenSlots[0].drawBackground();
    } else {
        Vo2vScreen::blitClear();
    }
    if (screen.depthBuffer != nullptr && screen.width > 0 && screen.height > 0) {
        // Fills two bytes per pixel with 0xFF, so each 16-bit depth entry becomes 0xFFFF.
        std::memset(screen.depthBuffer, 0xFF, static_cast<size_t>(screen.width) * screen.height * 2);
    }

    // Wait for the deadline, never longer than one frame period: a deadline
    // further ahead than that is only possible after the clock went back.
    const double start = now();
    double t0 = start;
    // A deadline more than one period ahead is cut back to one period from now.
    if (nextDeadline > t0 + framePeriod) nextDeadline = t0 + framePeriod;
    double t = t0;
    // The wait spins on now() until the clock passes the deadline.
    while ((t = now()) <= nextDeadline) {
        if (t < t0) {
            // The clock went back while waiting: keep the time still to wait.
            nextDeadline = t + (nextDeadline - t0);
        }
        t0 = t;
    }

    // The next deadline: missed frames are skipped, so it is the first one
    // that is not before now.
    nextDeadline += framePeriod;
    // Worked example with period 20, deadline 100 and t = 175: adding one period gives 120, missed
    // = floor(55 / 20) = 2 adds 20 to reach 140, and the loop steps on to 160 and then 180.
    if (framePeriod > 0 && t > nextDeadline) {
        const double missed = std::floor((t - nextDeadline) / framePeriod);
        if (missed > 1) nextDeadline += (missed - 1) * framePeriod;
        while (t > nextDeadline) nextDeadline += framePeriod;
    }
    const double waited = t - start;
    // Never below 1, even when the deadline had already passed.
    return (waited > 0 ? waited : 0) + 1.0;
}

void OpenGLRainbows::setViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    Vo2vScreen& screen = ScreenInstance;
    // The whole-screen request; open and setScreenSize pass 0, 0, 0, 0 to get it.
    if (w < 1 || h < 1) {
        w = screen.width;
        h = screen.height;
    }
    viewportX = x;
    viewportY = y;
    viewportW = w;
    viewportH = h;

    // The 2D viewport: moved to the screen's top or left edge when it starts
    // before it, and cut at its right and bottom edges.
    if (screen.width <= 0 || screen.height <= 0) {
        screen.viewX = 0;
        screen.viewY = 0;
        screen.viewW = screen.width;
        screen.viewH = screen.height;
    } else {
        auto clip = [](int32_t start, int32_t size, int32_t screenSize, int32_t* outStart, int32_t* outSize) {
            int64_t s = start > 0 ? start : 0;
            int64_t n = size;
            if (s + n > screenSize) n = screenSize - s;
            *outStart = static_cast<int32_t>(s);
            *outSize = static_cast<int32_t>(n > 0 ? n : 0);
        };
        clip(x, w, screen.width, &screen.viewX, &screen.viewW);
        clip(y, h, screen.height, &screen.viewY, &screen.viewH);
    }

    // The renderer maps polygon coordinates to pixels from (x, y) on, as
    // given; its drawing area is that rectangle cut to the screen, so that it
    // never reaches outside the screen.
    swr::CullFace(swr::FaceFront);
    swr::LoadIdentity();
    swr::EnableDepthTest(0);
    auto cut = [](int32_t start, int32_t size, int32_t screenSize, int32_t* outStart, int32_t* outSize) {
        int64_t from = start > 0 ? start : 0;
        // The end is taken from the unclamped start, so a start of -10 with width 100 on a
        // 320-wide screen gives from 0 and a size of 90.
        int64_t to = static_cast<int64_t>(start) + size;
        if (to > screenSize) to = screenSize;
        *outStart = static_cast<int32_t>(from);
        *outSize = static_cast<int32_t>(to > from ? to - from : 0);
    };
    int32_t cx, cy, cw, ch;
    cut(x, w, screen.width, &cx, &cw);
    cut(y, h, screen.height, &cy, &ch);
    if (cw <= 0 || ch <= 0) {
        swr::Viewport(0, 0, 0, 0);
        // A rectangle entirely off screen gives the renderer an empty area and a unit projection.
        swr::Ortho(0, 1, 1, 0, -1.0f, 1.0f);
        return;
    }
    // How far the visible area starts inside the requested rectangle. In the example above it is
    // 10, so screen pixel 0 shows viewport coordinate 10.
    const int32_t left = static_cast<int32_t>(static_cast<int64_t>(cx) - x);
    const int32_t top = static_cast<int32_t>(static_cast<int64_t>(cy) - y);
    swr::Viewport(cx, cy, cw, ch);
    // Bottom and top are swapped so that y grows downwards, as in the 2D commands.
    swr::Ortho(left, left + cw, top + ch, top, -1.0f, 1.0f);
}

void OpenGLRainbows::setScreenSize(int32_t w, int32_t h) {
    width = w;
    height = h;
    // Resets the viewport to the whole new screen.
    setViewport(0, 0, 0, 0);
}

void OpenGLRainbows::setTransparentColour(int32_t colour) {
    transparentColour = colour;
    // Also used as the font key, so later font loads are keyed with the same colour.
    fontColourKey = colour;
}

SpriteTexture* OpenGLRainbows::spriteTexture(int32_t sprite) {
    return sprite >= 0 && sprite < SpriteCount ? &sprites[sprite] : nullptr;
}

SpriteInfo* OpenGLRainbows::info(int32_t sprite) {
    return sprite >= 0 && sprite < SpriteCount && spriteInfo != nullptr ? &spriteInfo[sprite] : nullptr;
}

SpriteTexture* OpenGLRainbows::screenSlot(int32_t slot) {
    return slot >= 0 && slot < ScreenSlotCount ? &screenSlots[slot] : nullptr;
}

BitmapFont* OpenGLRainbows::font(int32_t number) {
    return number >= 0 && number < FontCount ? &fonts[number] : nullptr;
}

void OpenGLRainbows::clearSprite(int32_t sprite) {
    SpriteInfo* record = info(sprite);
    if (record == nullptr) return;
    // Texture handles are zeroed only after open; the record sizes are reset either way.
    if (isOpen == 1) {
        record->handle = 0;
        record->handle2 = 0;
    }
    // A texture size of -1 marks the sprite as empty.
    record->textureWidth = -1;
    record->textureHeight = -1;
    record->width = 0;
    record->height = 0;
    sprites[sprite].release();
}

void OpenGLRainbows::resetSprites() {
    for (int32_t n = 0; n < SpriteCount; ++n) clearSprite(n);
    // Clears every sprite, then releases every screen slot, including the background in slot 0.
    for (SpriteTexture& slot : screenSlots) slot.release();
}

void OpenGLRainbows::releaseScreenSlot(int32_t slot) {
    if (SpriteTexture* texture = screenSlot(slot)) texture->release();
}

int OpenGLRainbows::loadFont(int32_t number, const char* file) {
    BitmapFont* target = font(number);
    // A font number outside the table gives 0, the same as a failed load.
    return target != nullptr ? target->loadFile(file, fontColourKey) : 0;
}

void OpenGLRainbows::installDefaultFont(int32_t number) {
    BitmapFont* target = font(number);
    if (target == nullptr) return;
    RgbaImage picture;
    // Builds the built-in font picture and converts it into the slot's font.
    picture.buildDefaultFont();
    target->fromImage(picture);
}
