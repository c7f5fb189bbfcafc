/*
 * Moves the hero one pixel at a time. Each trial position is tested with CollideHeroWithMap and
 * undone when any of nine sample points falls in a cell that is not passable. HandleHeroInput
 * takes at most one key action per call. UpdateHeroFrame does either one jump step or up to four
 * gravity steps. Both read and write the shared hero globals and the cells recorded by the last
 * collision test. Cell sizes come from tile kind 0, and cells off the map count as kind 1.
 */
#include "game/game_hero.h"

#include "game/game_elements.h"
#include "game/game_globals.h"
#include "game/game_levels.h"
#include "game/game_screens.h"
#include "game/qrn_keys.h"

namespace {

// The hero may walk right while its centre is left of this, and so on.
constexpr double kRightLimit = 303;
constexpr double kLeftLimit = 0;
constexpr double kTopLimit = 0;
constexpr double kBottomLimit = 216;
// Gravity never takes the hero's centre below this.
constexpr double kFloorLine = 221;

constexpr double kFacingRight = 1;
constexpr double kFacingDown = 5;
constexpr double kFacingLeft = 9;
constexpr double kFacingUp = 13;
constexpr double kAnimStep = 0.2;

// A wall or floor: what the hero finds past the map's edge, where a level
// without walls at its edges would let it jump.
constexpr double kEdgeKind = 1;

// Cells off the kMapColumns × kMapRows grid return the edge kind instead of reaching Element,
// whose range check would end the program.
double MapCell(double column, double row) {
    if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return kEdgeKind;
    return Element(TileMap, column, row);
}

TileKind& KindOf(double cell) { return Element(TileKinds, cell); }

// One climbing step, dy -1 (up) or 1 (down): kept only when the cell at the
// hero's head (up) or feet (down) is a ladder.
void Climb(double dy) {
    const double w = KindOf(0).width;
    HeroY = HeroY + dy;
    const double blocked = CollideHeroWithMap();
    // Reads the cells recorded by the collision test just made at the new position.
    const double probe = dy < 0 ? HeroCellAbove : HeroCellBelow;
    if (blocked != 0 || KindOf(probe).climbable == 0) {
        HeroY = HeroY - dy;
    } else {
        // Centres the hero on the ladder's column: with width 24 and column 3, HeroX becomes 72 +
        // 12 = 84.
        HeroX = HeroColumn * w + WholePart(w * 0.5);
    }
}

void Walk(double dx) {
    HeroX = HeroX + dx;
    if (CollideHeroWithMap() != 0) HeroX = HeroX - dx;
}

void StartWalking(double facing) {
    HeroFacing = facing;
    HeroAnim = HeroAnim + kAnimStep;
}

}  // namespace

double CollideHeroWithMap() {
    const double w = KindOf(0).width;
    const double h = KindOf(0).height;
    // Samples the left edge, centre and right edge. With HeroX 32, half width 8 and w 24, the
    // columns are 24/24, 32/24 and 40/24, truncated to 1, 1, 1. Truncation toward zero maps a
    // slightly negative edge, such as (4 - 8) / 24, to column 0 rather than -1.
    const double columns[3] = {WholePart((HeroX - HeroHalfWidth) / w), WholePart(HeroX / w),
                               WholePart((HeroX + HeroHalfWidth) / w)};
    const double rows[3] = {WholePart((HeroY - HeroHalfHeight) / h), WholePart(HeroY / h),
                            WholePart((HeroY + HeroHalfHeight) / h)};
    double cells[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) cells[r][c] = MapCell(columns[c], rows[r]);
    }
    // Row 0's centre is the cell at the head and row 2's the cell at the feet; Climb, ApplyGravity
    // and UpdateHeroFrame read these after the call.
    HeroCellAbove = cells[0][1];
    HeroCellBelow = cells[2][1];
    HeroColumn = columns[1];
    double blocked = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Each sample counts on its own, so a blocking cell under several samples counts
            // several times and the result runs from 0 to 9.
            if (KindOf(cells[r][c]).passable == 0) blocked = blocked + 1;
        }
    }
    return blocked;
}

void MoveHero(double dx, double dy) {
    // Only exactly -1 or 1 moves the hero. The vertical step runs first, so a diagonal call climbs
    // and then walks from the climbed position.
    if (dy == -1) {
        Climb(-1);
    } else if (dy == 1) {
        Climb(1);
    }
    if (dx == -1) {
        Walk(-1);
    } else if (dx == 1) {
        Walk(1);
    }
}

void HandleHeroInput() {
    // The branches exclude each other, so one call starts a jump, walks, climbs, pauses or stands.
    // A jump also needs no running jump, a cleared latch and no fall under way.
    if (QrnKeyFlag(QrnCodeB) == 2 && HeroJumping == 0 && JumpLatch == 0 && HeroFalling == 0) {
        JumpLatch = 1;
        HeroJumping = 1;
        JumpCounter = JumpLength;
    } else if (QrnKeyFlag(QrnCodeRight) == 1 && HeroX < kRightLimit) {
        StartWalking(kFacingRight);
        MoveHero(1, 0);
    } else if (QrnKeyFlag(QrnCodeLeft) == 1 && HeroX > kLeftLimit) {
        StartWalking(kFacingLeft);
        MoveHero(-1, 0);
    } else if (QrnKeyFlag(QrnCodeUp) == 1 && HeroY > kTopLimit) {
        StartWalking(kFacingUp);
        MoveHero(0, -1);
    } else if (QrnKeyFlag(QrnCodeDown) == 1 && HeroY < kBottomLimit) {
        StartWalking(kFacingDown);
        MoveHero(0, 1);
    } else if (QrnKeyFlag(QrnCodeA) == 2) {
        RunPauseMenu();
    } else {
        // With no key taken, the hero stands, and HeroSprite then shows sprite 1.
        HeroFacing = 0;
        HeroAnim = 0;
    }
    if (HeroAnim > 4) HeroAnim = 0;
}

void UpdateHeroJump() {
    // The counter is checked before moving, so the frame after the last step only ends the jump.
    if (JumpCounter <= 0) {
        JumpCounter = 0;
        HeroJumping = 0;
        return;
    }
    const double oldX = HeroX;
    const double oldY = HeroY;
    HeroY = HeroY - 1;
    // Only the left and right facings drift a jump sideways; a hero facing up or down, or
    // standing, jumps straight up.
    if (HeroFacing == kFacingLeft) {
        HeroX = HeroX - 1;
    } else if (HeroFacing == kFacingRight) {
        HeroX = HeroX + 1;
    }
    JumpCounter = JumpCounter - 1;
    const double blocked = CollideHeroWithMap();
    // A collision, or HeroY reaching 0, undoes the step and ends the jump at once.
    if (!(blocked == 0 && HeroY > 0)) {
        HeroX = oldX;
        HeroY = oldY;
        JumpCounter = 0;
        HeroJumping = 0;
    }
}

void ApplyGravity() {
    const TileKind& below = KindOf(HeroCellBelow);
    // Uses the feet cell from the last collision test, not a fresh one. The hero falls only from
    // an open cell, or from a ladder while the jump latch is set.
    if (below.open == 0 && !(JumpLatch == 1 && below.climbable == 1)) return;
    // Each blocked step is undone and clears HeroFalling, so HeroFalling reflects only the last of
    // the four steps. Past the floor line the position is clamped: from 219 the steps give 220,
    // 221, 221, 221, and HeroFalling stays 1 if none collides.
    for (int step = 0; step < 4; ++step) {
        const double oldY = HeroY;
        HeroY = HeroY + 1;
        if (HeroY > kFloorLine) HeroY = kFloorLine;
        if (CollideHeroWithMap() != 0) {
            HeroY = oldY;
            HeroFalling = 0;
        } else {
            HeroFalling = 1;
        }
    }
}

void UpdateHeroFrame() {
    if (HeroJumping == 1) {
        UpdateHeroJump();
    } else {
        ApplyGravity();
        // If gravity returned at once, HeroCellBelow is still the one from an earlier collision
        // test.
        if (KindOf(HeroCellBelow).passable == 0) JumpLatch = 0;
    }
}

// A standing hero shows sprite 1, since standing also sets HeroAnim to 0.
double HeroSprite() { return (HeroFacing == 0 ? 1 : HeroFacing) + HeroAnim; }
