/*
 * Converts the double arguments of the BASIC drawing commands into the device's integer, float and
 * colour types and passes each command to one operation of the global DeviceInstance. Every
 * command checks for a device first, so without one nothing is drawn and the value-returning
 * commands give 0. CurrentFont is the shared state here: SETFONT and LOADFONT set it, and DRAWTEXT
 * and GETFONTSIZE read it. A few commands do more than convert and pass on: SetAlphaLevel derives
 * a blend and the device alpha, DRAWSPRITEZOOMED works out a stretch centred on the picture, and
 * USERENDERTARGET picks between ending a target and selecting one.
 */
#include "graphics/drawing_commands.h"

#include <cmath>

#include "core/number_conversion.h"
#include "graphics/opengl_rainbows.h"
#include "platform/vo2v_screen.h"

// Starts at slot 0, so text drawn before any SETFONT or LOADFONT uses the first font.
int32_t CurrentFont = 0;

namespace {

// Coordinates, sprite numbers and frame numbers are truncated by TruncateToInt, not rounded.
int32_t Int(double value) { return TruncateToInt(value); }
float Float(double value) { return static_cast<float>(value); }
// Colours are truncated to unsigned before the device sees them; SETTRANSPARENTCOLOUR then casts
// the result back to signed.
uint32_t Colour(double value) { return TruncateToUnsigned(value); }

}  // namespace

// Drops the background picture held in screen slot 0, then blanks the screen.
void CLEARSCREEN() {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->releaseScreenSlot(0);
    Vo2vScreen::blitClear();
}

void SetAlphaLevel(float level) {
    if (DeviceInstance == nullptr) return;
    // Clamped first, so that a level beyond 1 is full strength.
    if (std::isnan(level)) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    if (level < -1.0f) level = -1.0f;
    // The clamp keeps the product within -255..255. For example, level -0.5 gives blend -127 and
    // device alpha 0.5.
    int32_t blend = static_cast<int32_t>(level * 255.0f);
    // A tiny nonzero level must not fall back to plain drawing. For example, 0.002 * 255 truncates
    // to 0 and is raised to 1, so the additive mode is kept.
    if (level > 0.0f && blend < 1) blend = 1;
    if (level < 0.0f && blend > -1) blend = -1;
    ScreenInstance.setBlend(blend);
    // Level 0 means plain drawing at full strength, so the alpha becomes 1 rather than 0.
    DeviceInstance->alpha = level == 0.0f ? 1.0f : std::fabs(level);
}

void SETALPHA(double a) { SetAlphaLevel(Float(a)); }

void DRAWANIMFRAME(double sprite, double frame, double x, double y) {
    if (DeviceInstance != nullptr) DeviceInstance->drawAnimFrame(Int(sprite), Int(frame), Float(x), Float(y));
}

void DRAWANIMROTOZOOM(double sprite, double frame, double x, double y, double angle, double zoom) {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->drawAnimRotZoom(Int(sprite), Int(frame), Float(x), Float(y), Float(angle), Float(zoom));
}

void DRAWANIMSTRETCHED(double sprite, double frame, double x, double y, double w, double h) {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->drawAnimStretch(Int(sprite), Int(frame), Float(x), Float(y), Float(w), Float(h));
}

double ANIMCOLLISION(double sprite1, double frame1, double x1, double y1, double sprite2, double frame2,
                     double x2, double y2) {
    if (DeviceInstance == nullptr) return 0.0;
    // Only the low byte of the device's result reaches BASIC.
    return DeviceInstance->animCollision(Int(sprite1), Int(frame1), Int(x1), Int(y1), Int(sprite2), Int(frame2),
                                         Int(x2), Int(y2)) &
           0xFF;
}

void SETDEVICEOPTION(double flag) {
    if (DeviceInstance != nullptr) DeviceInstance->setDeviceOption(flag != 0.0);
}

void DRAWSPRITE(double sprite, double x, double y) {
    if (DeviceInstance != nullptr) DeviceInstance->drawSprite(Int(sprite), Float(x), Float(y));
}

void DRAWSPRITEROTATED(double sprite, double x, double y, double angle) {
    // Rotation without a zoom uses the rotate-and-zoom path at zoom 1.
    if (DeviceInstance != nullptr) DeviceInstance->drawSpriteRotZoom(Int(sprite), Float(x), Float(y), Float(angle), 1.0f);
}

void DRAWSPRITEROTOZOOM(double sprite, double x, double y, double angle, double zoom) {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->drawSpriteRotZoom(Int(sprite), Float(x), Float(y), Float(angle), Float(zoom));
}

void DRAWSPRITESTRETCHED(double sprite, double x, double y, double w, double h) {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->drawSpriteStretch(Int(sprite), Float(x), Float(y), Float(w), Float(h));
}

void DRAWSPRITEZOOMED(double sprite, double x, double y, double zoomX, double zoomY) {
    if (DeviceInstance == nullptr) return;
    // The picture size is needed to keep the centre in place; an out-of-range sprite number gives
    // no record and nothing is drawn.
    const SpriteInfo* record = DeviceInstance->info(Int(sprite));
    if (record == nullptr) return;
    const double w = record->width, h = record->height;
    const double zoomedW = w * zoomX, zoomedH = h * zoomY;
    // The corner moves back by half the growth. For example, width 32 at zoomX 2 gives 64, and x
    // moves left by (64 - 32) / 2 = 16, so the centre stays at x + 16.
    DeviceInstance->drawSpriteStretch(Int(sprite), Float(x - (zoomedW - w) / 2), Float(y - (zoomedH - h) / 2),
                                      Float(zoomedW), Float(zoomedH));
}

void GRABSPRITE(double sprite, double x, double y, double w, double h) {
    if (DeviceInstance != nullptr) DeviceInstance->grabSprite(Int(sprite), Int(x), Int(y), Int(w), Int(h));
}

void GRABBACKGROUND() {
    if (DeviceInstance != nullptr) DeviceInstance->grabScreenSlot(0);
}

void SETFONT(double font) {
    const int32_t slot = Int(font);
    // Clamps to 0..FontCount - 1, so 40 selects 31 and -3 selects 0. No device is needed for this.
    CurrentFont = slot < 0 ? 0 : (slot > OpenGLRainbows::FontCount - 1 ? OpenGLRainbows::FontCount - 1 : slot);
}

void SETTRANSPARENTCOLOUR(double colour) {
    if (DeviceInstance != nullptr) DeviceInstance->setTransparentColour(static_cast<int32_t>(Colour(colour)));
}

uint32_t GetSpriteHandle(int32_t sprite) {
    // Gives 0 both without a device and for a number outside the sprite table.
    const SpriteInfo* record = DeviceInstance != nullptr ? DeviceInstance->info(sprite) : nullptr;
    return record != nullptr ? record->handle : 0;
}

double SPRITECOLLISION(double sprite1, double x1, double y1, double sprite2, double x2, double y2) {
    if (DeviceInstance == nullptr) return 0.0;
    // The device takes both sprite numbers before the coordinates, which is a different order from
    // the BASIC arguments. Only the low byte is returned.
    return DeviceInstance->spriteCollision(Int(sprite1), Int(sprite2), Int(x1), Int(y1), Int(x2), Int(y2)) & 0xFF;
}

void DRAWLINE(double x1, double y1, double x2, double y2, double colour) {
    if (DeviceInstance == nullptr) return;
    DeviceInstance->drawLine(Float(x1), Float(y1), Float(x2), Float(y2), Colour(colour));
}

void SETPIXEL(double x, double y, double colour) {
    if (DeviceInstance != nullptr) DeviceInstance->setPixel(Float(x), Float(y), Colour(colour));
}

void DRAWRECT(double x, double y, double w, double h, double colour) {
    if (DeviceInstance != nullptr) DeviceInstance->fillRect(Float(x), Float(y), Float(w), Float(h), Colour(colour));
}

double GETPIXEL(double x, double y) {
    return DeviceInstance != nullptr ? DeviceInstance->getPixel(Int(x), Int(y)) : 0.0;
}

void GETSPRITESIZE(double sprite, double& w, double& h) {
    // Both start at 0, so without a device the outputs are 0 × 0.
    int32_t width = 0, height = 0;
    if (DeviceInstance != nullptr) DeviceInstance->getSpriteSize(Int(sprite), &width, &height);
    w = width;
    h = height;
}

void GETFONTSIZE(double& w, double& h) {
    int32_t width = 0, height = 0;
    if (DeviceInstance != nullptr) DeviceInstance->getFontSize(CurrentFont, &width, &height);
    w = width;
    h = height;
}

void GETSCREENSIZE(double& w, double& h) {
    w = DeviceInstance != nullptr ? DeviceInstance->width : 0;
    h = DeviceInstance != nullptr ? DeviceInstance->height : 0;
}

void SETVIEWPORT(double x, double y, double w, double h) {
    if (DeviceInstance != nullptr) DeviceInstance->setViewport(Int(x), Int(y), Int(w), Int(h));
}

void CREATERENDERTARGET(double target, double sprite, double w, double h) {
    if (DeviceInstance != nullptr) DeviceInstance->createRenderTarget(Int(target), Int(sprite), Int(w), Int(h));
}

void USERENDERTARGET(double target) {
    if (DeviceInstance == nullptr) return;
    // The double is tested before it is truncated, so -0.5 ends the target instead of truncating
    // to target 0.
    if (target < 0.0) {
        DeviceInstance->endRenderTarget();
    } else {
        DeviceInstance->useRenderTarget(Int(target));
    }
}

void BEGINPOLYGON(double sprite) {
    if (DeviceInstance != nullptr) DeviceInstance->beginPoly(Int(sprite));
}

void POLYGONVERTEX(double x, double y, double tx, double ty, double colour) {
    if (DeviceInstance != nullptr) DeviceInstance->addPolyVertex(Int(x), Int(y), Float(tx), Float(ty), Colour(colour));
}

void ENDPOLYGON() {
    if (DeviceInstance != nullptr) DeviceInstance->drawPoly();
}

void SETMAXFPS(double fps) {
    if (DeviceInstance != nullptr) DeviceInstance->setFrameRate(Int(fps));
}

double ISFULLSCREEN() { return DeviceInstance != nullptr && DeviceInstance->fullScreen != 0 ? 1.0 : 0.0; }

void DRAWTEXT(const DynString& text, double x, double y) {
    if (DeviceInstance != nullptr) DeviceInstance->drawText(CurrentFont, text.cStr(), Float(x), Float(y));
}

// Draws the number's DynString text form in the current font.
void DrawTextNumber(double value, double x, double y) { DRAWTEXT(DynString(value), x, y); }

double SAVESCREEN(const DynString& file) {
    return DeviceInstance != nullptr ? DeviceInstance->saveScreen(file.cStr()) : 0.0;
}

double SAVESPRITE(const DynString& file, double sprite) {
    return DeviceInstance != nullptr ? DeviceInstance->saveSprite(Int(sprite), file.cStr()) : 0.0;
}
