// Textured and coloured polygons and the rotated or stretched animation
// cells, drawn as triangle fans through the software renderer in the 2D
// state the viewport sets up.
#include <cmath>

#include "graphics/opengl_rainbows.h"
#include "graphics/rgba_image.h"
#include "swr/front_end.h"

// The vertices of the polygon being built, shared by beginPoly, addPolyVertex and drawPoly, which
// must be called in that order.
GrowArray<PolyVertex> PolyVertices;
// The sprite the current polygon is textured with, or -1 for an untextured polygon.
int32_t BoundSprite = -1;

namespace {

// A texture coordinate: picture pixels over the texture size.
float TextureFraction(float pixels, int16_t size) { return size > 0 ? pixels / static_cast<float>(size) : 0.0f; }

}  // namespace

void OpenGLRainbows::bindSpriteTexture(int32_t sprite, int32_t, int32_t) {
    SpriteTexture* texture = spriteTexture(sprite);
    if (texture == nullptr) {
        BoundSprite = -1;
        swr::BindTexture(nullptr, 0, 0);
        return;
    }
    BoundSprite = sprite;
    swr::BindTexture(texture->pixels, texture->width, texture->height);
    swr::SetColorKey(texture->colourKey, texture->hasKeyPixels);
}

void OpenGLRainbows::beginPoly(int32_t sprite) {
    bindSpriteTexture(sprite);
    if (PolyVertices.capacity <= 8) PolyVertices.reserve(PolyVertices.capacity);
    // Clearing the count starts a new polygon; the previous polygon's vertices are not kept.
    PolyVertices.count = 0;
}

void OpenGLRainbows::addPolyVertex(int32_t x, int32_t y, float tx, float ty, uint32_t colour) {
    PolyVertex vertex{};
    vertex.x = static_cast<float>(x);
    vertex.y = static_cast<float>(y);
    if (BoundSprite >= 0) {
        const SpriteInfo& record = spriteInfo[BoundSprite];
        // u is pixels over the texture width; v flips ty to count from the picture's bottom:
        // height 48, texture height 64 and ty 0 give v 0.75.
        vertex.u = TextureFraction(tx, record.textureWidth);
        vertex.v = TextureFraction(static_cast<float>(record.height) - ty, record.textureHeight);
    }
    // The colour is 0xBBGGRR, so the low byte is red.
    vertex.r = static_cast<float>(colour & 0xFF) / 255.0f;
    vertex.g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    vertex.b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    // A vertex in the transparent colour is fully clear; any other takes the device's current
    // alpha.
    vertex.a = colour == static_cast<uint32_t>(transparentColour) ? 0.0f : alpha;
    PolyVertices.append(vertex);
}

void OpenGLRainbows::drawPoly() {
    if (PolyVertices.count == 0) return;
    // The sprite may have been reloaded since the polygon began: bind its
    // texture as it is now.
    bindSpriteTexture(BoundSprite);
    swr::DrawArrays(swr::ModeTriangleFan, PolyVertices.count, &PolyVertices.data[0].x, 0, 0,
                    BoundSprite >= 0 ? 1 : 0, 1);
}

void OpenGLRainbows::drawCellQuad(int32_t sprite, int32_t frame, const float corners[4][2]) {
    int32_t sx, sy;
    if (!cellCorner(sprite, frame, &sx, &sy)) return;
    const SpriteInfo& record = spriteInfo[sprite];
    // v counts from the picture's bottom row upwards.
    const float u0 = TextureFraction(static_cast<float>(sx), record.textureWidth);
    const float u1 = u0 + TextureFraction(record.frameWidth, record.textureWidth);
    // Texture 128 × 64, picture height 48, a 16 × 16 frame at (16, 16): u0 0.125, u1 0.25, vb =
    // (48 − 16 − 16) / 64 = 0.25, vt 0.5.
    const float vb = TextureFraction(static_cast<float>(int64_t{record.height} - sy - record.frameHeight),
                                     record.textureHeight);
    const float vt = vb + TextureFraction(record.frameHeight, record.textureHeight);
    // Corners come top-left, bottom-left, bottom-right, top-right, as both callers build them, so
    // the top corners take vt.
    const float quad[4][4] = {
        {corners[0][0], corners[0][1], u0, vt},
        {corners[1][0], corners[1][1], u0, vb},
        {corners[2][0], corners[2][1], u1, vb},
        {corners[3][0], corners[3][1], u1, vt},
    };
    bindSpriteTexture(sprite);
    swr::DrawArrays(swr::ModeTriangleFan, 4, &quad[0][0], 0, 0, 1, 0);
}

void OpenGLRainbows::drawAnimRotZoom(int32_t sprite, int32_t frame, float x, float y, float angle, float zoom) {
    const SpriteInfo* record = info(sprite);
    if (record == nullptr) return;
    // Without a frame size the quad is empty, and drawCellQuad draws nothing since cellCorner
    // fails.
    const float fw = record->frameWidth, fh = record->frameHeight;
    const float hw = fw * zoom * 0.5f, hh = fh * zoom * 0.5f;
    // The rotation centre is the cell's unzoomed centre from (x, y): a 16 × 16 frame at x = 100
    // turns about 108; zoom changes only the half sizes.
    const float cx = std::trunc(fw / 2) + x, cy = std::trunc(fh / 2) + y;
    const float a = angle * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    const float corners[4][2] = {
        {cx - hw * c - hh * s, cy - hh * c + hw * s},
        {cx - hw * c + hh * s, cy + hh * c + hw * s},
        {cx + hw * c + hh * s, cy + hh * c - hw * s},
        {cx + hw * c - hh * s, cy - hh * c - hw * s},
    };
    drawCellQuad(sprite, frame, corners);
}

void OpenGLRainbows::drawAnimStretch(int32_t sprite, int32_t frame, float x, float y, float w, float h) {
    // Edges round up: x = 2.3, w = 4 give left 3 and right 7.1.
    const float left = std::ceil(x), top = std::ceil(y);
    const float right = left + std::ceil(w) + 0.1f, bottom = top + std::ceil(h) + 0.1f;
    const float corners[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
    drawCellQuad(sprite, frame, corners);
}

void OpenGLRainbows::createRenderTarget(int32_t target, int32_t sprite, int32_t w, int32_t h) {
    if (target < 0 || target >= RenderTargetCount || info(sprite) == nullptr || w < 0 || h < 0) return;
    // Texture sides are the smallest power of two, at least 2, that holds the size: w = 100 gives
    // 128, w = 0 gives 2.
    int64_t tw = 2, th = 2;
    while (tw < w) tw *= 2;
    while (th < h) th *= 2;
    RgbaImage picture;
    // Sides above INT16_MAX do not fit the int16 record, so such a target is refused before the
    // sprite is cleared.
    if (th > INT16_MAX || tw > INT16_MAX || !picture.resize(tw, th)) return;
    clearSprite(sprite);
    sprites[sprite].fromImage(picture, static_cast<uint32_t>(transparentColour), nullptr);
    renderTargets[target].sprite = sprite;
    SpriteInfo& record = spriteInfo[sprite];
    record.width = static_cast<int16_t>(w);
    record.height = static_cast<int16_t>(h);
    record.textureWidth = static_cast<int16_t>(tw);
    record.textureHeight = static_cast<int16_t>(th);
}

void OpenGLRainbows::useRenderTarget(int32_t target) {
    if (target < 0 || target >= RenderTargetCount) return;
    // Switching targets first finishes the current one, so its drawing is kept and the screen
    // under it restored.
    if (currentTarget >= 0) endRenderTarget();
    currentTarget = target;
    const int32_t sprite = renderTargets[target].sprite;
    const SpriteInfo& record = spriteInfo[sprite];
    const int32_t w = record.width, h = record.height;
    // The viewport becomes the target's area; the screen there is saved into ScratchSprite,
    // cleared to the transparent colour, and the target's picture is drawn back, so drawing
    // continues on its earlier content.
    setViewport(0, 0, w, h);
    grabSprite(ScratchSprite, 0, 0, w, h);
    fillRect(0, 0, static_cast<float>(w), static_cast<float>(h), static_cast<uint32_t>(transparentColour));
    drawSprite(sprite, 0, 0);
}

void OpenGLRainbows::endRenderTarget() {
    if (currentTarget >= 0) {
        const int32_t sprite = renderTargets[currentTarget].sprite;
        const SpriteInfo& record = spriteInfo[sprite];
        // grabSprite sets the target's texture sizes to its picture size, so the clear below
        // covers exactly the grabbed area before ScratchSprite puts the screen back.
        grabSprite(sprite, 0, 0, record.width, record.height);
        fillRect(0, 0, record.textureWidth, record.textureHeight, 0);
        drawSprite(ScratchSprite, 0, 0);
    }
    setViewport(0, 0, 0, 0);
    currentTarget = -1;
}
