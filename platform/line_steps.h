// The pixels of a software line: Bresenham's steps from the first end to the
// second, both ends included, kept where they fall inside a rectangle. The
// steps before and after the rectangle along the line's long axis are
// skipped in closed form, so a line from a point far off costs no more than
// one across the rectangle, and the pixels and their order are those of
// stepping the whole line.
#pragma once

#include <cstdint>

// Inclusive pixel bounds.
struct PixelBox {
    int64_t left, top, right, bottom;
    bool contains(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The line's state at one step: the pixel, the decision value and how many
// pixels are left to visit from it on.
struct LineWalk {
    int64_t x = 0, y = 0;
    int64_t decision = 0;
    int64_t remaining = 0;
    // Every step moves by (alongX, alongY) on the long axis; a step with a
    // positive decision also moves by (acrossX, acrossY) on the short one.
    int64_t alongX = 0, alongY = 0, acrossX = 0, acrossY = 0;
    int64_t flatGain = 0, turnGain = 0;

    void step() {
        if (decision > 0) {
            x += acrossX;
            y += acrossY;
            decision += turnGain;
        } else {
            decision += flatGain;
        }
        x += alongX;
        y += alongY;
    }
};

// The walk over the steps of the line from (x1, y1) to (x2, y2) whose pixel
// lies within the box's extent along the long axis; nothing remains when
// there are none.
LineWalk WalkLineThrough(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box);

// Calls plot(x, y) for each pixel of the line inside the box, in the line's
// order.
template <class Plot>
void ForEachLinePixelIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box, Plot plot) {
    for (LineWalk walk = WalkLineThrough(x1, y1, x2, y2, box); walk.remaining > 0; --walk.remaining) {
        if (box.contains(walk.x, walk.y)) plot(walk.x, walk.y);
        walk.step();
    }
}
