// Pixel-exact collision tests between textures.
#include "graphics/sprite_texture.h"

namespace {

// A rectangle of a texture placed on the screen: the texture's pixel (0, 0)
// lies at (originX, originY), the rectangle covers x..x+w-1, y..y+h-1.
struct Placed {
    int64_t originX, originY, x, y, w, h;
};

// The cell (sx, sy, w, h) of texture t placed with its corner at (x, y), cut
// to the texture's pixels. False when nothing of it is left.
bool PlaceCell(const SpriteTexture& t, int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h,
               Placed& placed) {
    if (t.pixels == nullptr) return false;
    placed.originX = x - sx;
    placed.originY = y - sy;
    int64_t left = sx < 0 ? 0 : sx, top = sy < 0 ? 0 : sy;
    int64_t right = sx + w < t.width ? sx + w : t.width;
    int64_t bottom = sy + h < t.height ? sy + h : t.height;
    placed.x = placed.originX + left;
    placed.y = placed.originY + top;
    placed.w = right - left;
    placed.h = bottom - top;
    return placed.w > 0 && placed.h > 0;
}

int Collide(const SpriteTexture& a, const Placed& pa, const SpriteTexture& b, const Placed& pb) {
    int64_t right = pb.x + pb.w < pa.x + pa.w ? pb.x + pb.w : pa.x + pa.w;
    int64_t left = pa.x > pb.x ? pa.x : pb.x;
    if (right < left) return 0;
    int64_t bottom = pb.y + pb.h < pa.y + pa.h ? pb.y + pb.h : pa.y + pa.h;
    int64_t top = pa.y > pb.y ? pa.y : pb.y;
    if (bottom < top) return 0;
    // The pixel test looks from a's pixel (0, 0), so that only where the two
    // stand from each other counts, not where on the wide plane they are.
    // The overlap lies within a's pixels, and b's origin no further from
    // a's than the wider texture's width: all of it fits in 32 bits.
    auto fromA = [](int64_t value, int64_t origin) { return static_cast<int32_t>(value - origin); };
    return a.overlaps(0, 0, b, fromA(pb.originX, pa.originX), fromA(pb.originY, pa.originY),
                      fromA(left, pa.originX), fromA(right, pa.originX), fromA(top, pa.originY),
                      fromA(bottom, pa.originY));
}

int64_t Max(int64_t a, int64_t b) { return a > b ? a : b; }
int64_t Min(int64_t a, int64_t b) { return a < b ? a : b; }

// The first of start, start + 2, start + 4, ... that is not below limit.
int64_t FirstOnGrid(int64_t start, int64_t limit) {
    return start >= limit ? start : start + ((limit - start + 1) & ~int64_t{1});
}

}  // namespace

int SpriteTexture::collides(int32_t x, int32_t y, const SpriteTexture& other, int32_t ox, int32_t oy) const {
    Placed a, b;
    if (!PlaceCell(*this, x, y, 0, 0, width, height, a) ||
        !PlaceCell(other, ox, oy, 0, 0, other.width, other.height, b)) {
        return 0;
    }
    return Collide(*this, a, other, b);
}

int SpriteTexture::collidesFrame(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h,
                                 const SpriteTexture& other, int32_t ox, int32_t oy, int32_t osx, int32_t osy,
                                 int32_t ow, int32_t oh) const {
    Placed a, b;
    if (!PlaceCell(*this, x, y, sx, sy, w, h, a) || !PlaceCell(other, ox, oy, osx, osy, ow, oh, b)) return 0;
    return Collide(*this, a, other, b);
}

int SpriteTexture::overlaps(int32_t ax, int32_t ay, const SpriteTexture& other, int32_t bx, int32_t by,
                            int32_t left, int32_t right, int32_t top, int32_t bottom) const {
    if (!hasKeyPixels && !other.hasKeyPixels) return 1;
    if (pixels == nullptr || other.pixels == nullptr) return 0;
    // Only points over pixels of both textures are looked at.
    int64_t x0 = Max(left, Max(ax, bx)), y0 = Max(top, Max(ay, by));
    int64_t x1 = Min(right, Min(static_cast<int64_t>(ax) + width, static_cast<int64_t>(bx) + other.width));
    int64_t y1 = Min(bottom, Min(static_cast<int64_t>(ay) + height, static_cast<int64_t>(by) + other.height));
    // Every second column and row first, so a large overlap is found early.
    for (int pass = 0; pass < 4; ++pass) {
        int64_t firstX = FirstOnGrid(int64_t{left} + (pass >> 1), x0);
        int64_t firstY = FirstOnGrid(int64_t{top} + (pass & 1), y0);
        for (int64_t X = firstX; X < x1; X += 2) {
            for (int64_t Y = firstY; Y < y1; Y += 2) {
                uint16_t mine = pixels[(Y - ay) * width + (X - ax)];
                uint16_t theirs = other.pixels[(Y - by) * other.width + (X - bx)];
                if (theirs == other.colourKey) continue;
                if (!hasKeyPixels || mine != colourKey) return 1;
            }
        }
    }
    return 0;
}
