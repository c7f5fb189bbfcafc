// The graphics device's sprite, cell, text, pixel, line, rectangle, grab and
// collision operations. Coordinates are viewport pixels; floats are
// truncated toward zero before they reach the textures or the display.
#include <cmath>

#include "core/number_conversion.h"
#include "graphics/opengl_rainbows.h"
#include "graphics/rgb565.h"
#include "platform/vo2v_screen.h"

// Set by every getPixel call: the back-buffer address last read, or null when that position was
// off screen.
uint16_t* LastPixelAddress = nullptr;

namespace {

int32_t Truncate(float value) { return TruncateToInt(value); }

// Clamps a 64-bit coordinate sum into int32 range, so a far corner past INT32_MAX ends at the edge
// of the range instead of wrapping negative.
int32_t Saturate(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The back-buffer pixel at a viewport position, or null outside the screen.
uint16_t* ScreenPixel(int64_t x, int64_t y) {
    const Vo2vScreen& screen = ScreenInstance;
    // The viewport offset is added in 64 bits: x = -3 with viewX = 10 reads column 7, and no sum
    // of two int32 values can wrap.
    const int64_t xs = x + screen.viewX, ys = y + screen.viewY;
    if (screen.backBuffer == nullptr || xs < 0 || ys < 0 || xs >= screen.width || ys >= screen.height) {
        return nullptr;
    }
    return screen.backBuffer + ys * screen.width + xs;
}

}  // namespace

// Each drawing call looks its sprite, slot or font up first and draws nothing for an unknown one.
void OpenGLRainbows::drawSprite(int32_t sprite, float x, float y) {
    if (const SpriteTexture* texture = spriteTexture(sprite)) {
        texture->draw(Truncate(x), Truncate(y), 0, 0, texture->width, texture->height);
    }
}

void OpenGLRainbows::drawSpriteStretch(int32_t sprite, float x, float y, float w, float h) {
    if (const SpriteTexture* texture = spriteTexture(sprite)) {
        // The far corner is x + w truncated as a float, not Truncate(x) + Truncate(w): x = 1.5, w
        // = 2.6 ends at 4, not 3.
        texture->drawStretched(Truncate(x), Truncate(y), Truncate(x + w), Truncate(y + h));
    }
}

void OpenGLRainbows::drawSpriteRotZoom(int32_t sprite, float x, float y, float angle, float zoom) {
    const SpriteTexture* texture = spriteTexture(sprite);
    if (texture == nullptr || texture->pixels == nullptr) return;
    SpriteTexture turned;
    texture->rotated(angle, turned);
    const int32_t sw = texture->width, sh = texture->height;
    // At zoom 1 the turned copy is centred on the unturned sprite's area: a 32-wide sprite turned
    // into a 46-wide copy starts 7 pixels left of x.
    if (zoom == 1.0f) {
        const int64_t x0 = static_cast<int64_t>(Truncate(x)) - (turned.width - sw) / 2;
        const int64_t y0 = static_cast<int64_t>(Truncate(y)) - (turned.height - sh) / 2;
        turned.draw(Saturate(x0), Saturate(y0), 0, 0, turned.width, turned.height);
        return;
    }
    // The zoomed size uses the magnitude of zoom, so a negative zoom draws the same size as its
    // positive value; centring is again against the unturned width and height.
    const float w = std::fabs(zoom * static_cast<float>(turned.width));
    const float h = std::fabs(zoom * static_cast<float>(turned.height));
    const int32_t x0 = Truncate(x - (w - static_cast<float>(sw)) / 2);
    const int32_t y0 = Truncate(y - (h - static_cast<float>(sh)) / 2);
    turned.drawStretched(x0, y0, Saturate(int64_t{x0} + Truncate(w)), Saturate(int64_t{y0} + Truncate(h)));
}

void OpenGLRainbows::setAnimFrameSize(int32_t sprite, int32_t frameWidth, int32_t frameHeight) {
    if (SpriteInfo* record = info(sprite)) {
        record->frameWidth = static_cast<int16_t>(frameWidth);
        record->frameHeight = static_cast<int16_t>(frameHeight);
    }
}

bool OpenGLRainbows::cellCorner(int32_t sprite, int32_t frame, int32_t* sx, int32_t* sy) {
    const SpriteInfo* record = info(sprite);
    // False with no record or no frame size, and the outputs are then left untouched.
    if (record == nullptr || record->frameWidth == 0 || record->frameHeight == 0) return false;
    const int32_t columns = record->width / record->frameWidth;
    if (columns == 0) return false;
    // Wide arithmetic: a frame far down the strip (or the lowest frame over
    // -1 column) does not fit in 32 bits, and has no cell.
    const int64_t x = int64_t{frame} % columns * record->frameWidth;
    const int64_t y = int64_t{frame} / columns * record->frameHeight;
    if (y < INT32_MIN || y > INT32_MAX) return false;
    *sx = static_cast<int32_t>(x);
    *sy = static_cast<int32_t>(y);
    return true;
}

void OpenGLRainbows::drawAnimFrame(int32_t sprite, int32_t frame, float x, float y) {
    int32_t sx, sy;
    if (!cellCorner(sprite, frame, &sx, &sy)) return;
    // cellCorner has already found this sprite's record, so it is read directly.
    const SpriteInfo& record = spriteInfo[sprite];
    sprites[sprite].draw(Truncate(x), Truncate(y), sx, sy, Saturate(int64_t{sx} + record.frameWidth),
                         Saturate(int64_t{sy} + record.frameHeight));
}

void OpenGLRainbows::drawScreenSlot(int32_t slot) {
    if (const SpriteTexture* texture = screenSlot(slot)) {
        texture->draw(0, 0, 0, 0, texture->width, texture->height);
    }
}

void OpenGLRainbows::drawText(int32_t number, const char* text, float x, float y) {
    if (const BitmapFont* target = font(number)) target->drawText(text, Truncate(x), Truncate(y));
}

void OpenGLRainbows::setPixel(float x, float y, uint32_t colour) {
    // An off-screen position, or a screen without a back buffer, draws nothing.
    if (uint16_t* pixel = ScreenPixel(Truncate(x), Truncate(y))) ScreenInstance.plot(pixel, ColourToRgb565(colour));
}

uint32_t OpenGLRainbows::getPixel(int32_t x, int32_t y) {
    LastPixelAddress = ScreenPixel(x, y);
    // Off screen, or without a back buffer, the colour is 0 and LastPixelAddress is null.
    return LastPixelAddress != nullptr ? Rgb565ToColour(*LastPixelAddress) : 0;
}

void OpenGLRainbows::drawLine(float x1, float y1, float x2, float y2, uint32_t colour) {
    ScreenInstance.drawLine(Truncate(x1), Truncate(y1), Truncate(x2), Truncate(y2), ColourToRgb565(colour));
}

void OpenGLRainbows::fillRect(float x, float y, float w, float h, uint32_t colour) {
    // A negative size ends the rectangle at the given corner.
    if (w < 0) {
        // For example x = 10, w = -4 becomes x = 7, w = 4, covering columns 7 to 10.
        x = x + w + 1;
        w = -w;
    }
    if (h < 0) {
        y = y + h + 1;
        h = -h;
    }
    ScreenInstance.fillRect(Truncate(x), Truncate(y), Truncate(w), Truncate(h), ColourToRgb565(colour));
}

int OpenGLRainbows::grabSprite(int32_t sprite, int32_t x, int32_t y, int32_t w, int32_t h) {
    SpriteTexture* texture = spriteTexture(sprite);
    // Returns 1 whether or not the sprite exists.
    if (texture == nullptr) return 1;
    // The far corner is not saturated: the side is measured as given.
    texture->grabRect(x, y, int64_t{x} + w, int64_t{y} + h, static_cast<uint32_t>(transparentColour));
    SpriteInfo& record = spriteInfo[sprite];
    // The record takes the grabbed size, truncated to int16, as both its picture and its texture
    // size.
    record.width = record.textureWidth = static_cast<int16_t>(w);
    record.height = record.textureHeight = static_cast<int16_t>(h);
    return 1;
}

void OpenGLRainbows::grabScreenSlot(int32_t slot) {
    if (SpriteTexture* texture = screenSlot(slot)) {
        texture->grabRect(0, 0, ScreenInstance.width, ScreenInstance.height,
                          static_cast<uint32_t>(transparentColour));
    }
}

void OpenGLRainbows::getSpriteSize(int32_t sprite, int32_t* w, int32_t* h) {
    // An unknown sprite reports 0 × 0.
    const SpriteTexture* texture = spriteTexture(sprite);
    *w = texture != nullptr ? texture->width : 0;
    *h = texture != nullptr ? texture->height : 0;
}

void OpenGLRainbows::getFontSize(int32_t number, int32_t* w, int32_t* h) {
    const BitmapFont* target = font(number);
    *w = target != nullptr ? target->charWidth : 0;
    *h = target != nullptr ? target->charHeight : 0;
}

int OpenGLRainbows::spriteCollision(int32_t sprite1, int32_t sprite2, int32_t x1, int32_t y1, int32_t x2,
                                    int32_t y2) {
    const SpriteTexture* first = spriteTexture(sprite1);
    const SpriteTexture* second = spriteTexture(sprite2);
    // Either sprite missing counts as no collision.
    if (first == nullptr || second == nullptr) return 0;
    return first->collides(x1, y1, *second, x2, y2);
}

int OpenGLRainbows::animCollision(int32_t sprite1, int32_t frame1, int32_t x1, int32_t y1, int32_t sprite2,
                                  int32_t frame2, int32_t x2, int32_t y2) {
    // The cell of each sprite; a sprite without a cell size is one cell, the
    // whole picture.
    struct Cell {
        int32_t x = 0, y = 0, w = 0, h = 0;
    };
    // False only when the sprite has no record or its frame has no cell; a sprite without a frame
    // size ignores its frame number.
    auto cellOf = [this](int32_t sprite, int32_t frame, Cell* cell) {
        const SpriteInfo* record = info(sprite);
        if (record == nullptr) return false;
        if (record->frameWidth == 0 || record->frameHeight == 0) {
            cell->w = record->width;
            cell->h = record->height;
            return true;
        }
        cell->w = record->frameWidth;
        cell->h = record->frameHeight;
        return cellCorner(sprite, frame, &cell->x, &cell->y);
    };
    Cell a, b;
    if (!cellOf(sprite1, frame1, &a) || !cellOf(sprite2, frame2, &b)) return 0;
    // cellOf found both records, so both texture slots are read directly.
    return sprites[sprite1].collidesFrame(x1, y1, a.x, a.y, a.w, a.h, sprites[sprite2], x2, y2, b.x, b.y, b.w,
                                          b.h);
}
