#include "game/game_items.h"

#include "core/maths_functions.h"
#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_hero.h"
#include "game/game_levels.h"
#include "graphics/drawing_commands.h"

namespace {

constexpr int kAppleCount = 5;
constexpr int kKey = 5;
constexpr int kWormCount = 5;
constexpr double kItemSize = 12;
constexpr double kWormWidth = 24;
constexpr double kWormRightSprite = 33;
constexpr double kWormLeftSprite = 30;
constexpr double kDoorKind = 6;
constexpr double kDoorColumn = 11;

// Advances an animation phase by `step`, back to 0 once it exceeds `last`.
void Animate(double& frame, double step, double last) {
    frame = frame + step;
    if (frame > last) frame = 0;
}

// The hero's pick-up box against a box at (x, y) of size w x h.
bool HeroPicksUp(double x, double y, double w, double h) {
    return BOXOVERLAP(HeroX - 2, HeroY, 4, 4, x, y, w, h) != 0;
}

// Whether a worm walks on where pixel x of the row lies: in open space, and
// not past the map's edge, which stops a worm as a wall does.
bool WormMayEnter(double x, double row) {
    const double w = Element(TileKinds, 0).width;
    if (x < 0 || x >= kMapColumns * w) return false;
    return Element(TileKinds, Element(TileMap, WholePart(x / w), row)).open != 0;
}

}  // namespace

void DrawItems() {
    double left = 0;
    for (int i = 0; i < kAppleCount; ++i) {
        Item& apple = Element(Items, i);
        if (apple.taken != 0) continue;
        left = left + 1;
        DRAWSPRITE(apple.sprite + apple.frame, apple.x, apple.y);
        Animate(apple.frame, 0.15, 5.9);
    }
    Item& key = Element(Items, kKey);
    if (left == 0 && key.taken == 0) {
        DRAWSPRITE(key.sprite + key.frame, key.x, key.y);
        Animate(key.frame, 0.15, 11.9);
    }
}

void CollectApples() {
    double left = 0;
    for (int i = 0; i < kAppleCount; ++i) {
        Item& apple = Element(Items, i);
        if (apple.taken != 0) continue;
        left = left + 1;
        if (HeroPicksUp(apple.x, apple.y, kItemSize, kItemSize)) {
            apple.taken = 1;
            Score = Score + 5;
        }
    }
    if (left != 0) return;
    Item& key = Element(Items, kKey);
    if (key.taken == 1) {
        const double doorX = TileSize * kDoorColumn;
        DRAWSPRITE(Element(TileKinds, kDoorKind).sprite, doorX, 0);
        if (HeroPicksUp(doorX, 0, TileSize, TileSize)) LevelDone = 1;
    } else if (HeroPicksUp(key.x, key.y, kItemSize, kItemSize)) {
        key.taken = 1;
        Score = Score + 15;
    }
}

void DrawWorms() {
    for (int i = 0; i < kWormCount; ++i) {
        Worm& worm = Element(Worms, i);
        if (worm.active == 1) DRAWSPRITE(worm.sprite + worm.frame, worm.x, worm.y);
    }
}

void MoveWorms() {
    const double w = Element(TileKinds, 0).width;
    for (int i = 0; i < kWormCount; ++i) {
        Worm& worm = Element(Worms, i);
        if (worm.active != 1) continue;
        worm.x = worm.sprite == kWormRightSprite ? worm.x + 1 : worm.x - 1;
        const double row = worm.y / w;
        Animate(worm.frame, 0.3, 2.9);
        // The left edge, or the pixel just right of the right edge.
        if (worm.sprite != kWormRightSprite) {
            if (!WormMayEnter(worm.x, row)) worm.sprite = kWormRightSprite;
        } else {
            if (!WormMayEnter(worm.x + kWormWidth, row)) worm.sprite = kWormLeftSprite;
        }
    }
}

double CheckHeroDeath() {
    const double heroSprite = HeroSprite();
    double hits = 0;
    for (int i = 0; i < kWormCount; ++i) {
        Worm& worm = Element(Worms, i);
        if (worm.active != 1) continue;
        if (SPRITECOLLISION(heroSprite, HeroX - HeroHalfWidth, HeroY - HeroHalfHeight,
                            worm.sprite + worm.frame, worm.x, worm.y) != 0) {
            hits = hits + 1;
        }
    }
    return hits > 0 ? 1 : 0;
}
