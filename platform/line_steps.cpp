#include "platform/line_steps.h"

#include <cstdlib>

namespace {

struct Division {
    uint64_t quotient, remainder;
};

// a × b / c with its remainder, exact in 64 bits for a and c below 2^34, b
// below 2^32 and a quotient below 2^32: b is taken in two 16-bit halves, so
// no product reaches 2^51.
Division MultiplyDivide(uint64_t a, uint64_t b, uint64_t c) {
    const uint64_t high = a * (b >> 16);
    const uint64_t low = ((high % c) << 16) + a * (b & 0xFFFF);
    return {((high / c) << 16) + low / c, low % c};
}

int64_t Sign(int64_t value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

LineWalk WalkLineThrough(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const PixelBox& box) {
    const int64_t dx = std::llabs(int64_t{x2} - x1), dy = std::llabs(int64_t{y2} - y1);
    const int64_t sx = Sign(int64_t{x2} - x1), sy = Sign(int64_t{y2} - y1);
    // The long axis a and the short axis b; x is the long one only when it
    // is strictly longer.
    const bool xLong = dx > dy;
    const int64_t da = xLong ? dx : dy, db = xLong ? dy : dx;
    const int64_t a1 = xLong ? x1 : y1, b1 = xLong ? y1 : x1;
    const int64_t sa = xLong ? sx : sy, sb = xLong ? sy : sx;
    const int64_t low = xLong ? box.left : box.top, high = xLong ? box.right : box.bottom;

    // Step i of 0..da lies at a1 + sa × i on the long axis: the steps inside
    // the box's extent on that axis.
    int64_t first = 0, last = da;
    if (sa > 0) {
        if (low - a1 > first) first = low - a1;
        if (high - a1 < last) last = high - a1;
    } else if (sa < 0) {
        if (a1 - high > first) first = a1 - high;
        if (a1 - low < last) last = a1 - low;
    }
    LineWalk walk;
    if (first > last) return walk;

    // Before step i the short axis has moved k = ⌊(2·db·i + da − 1) / 2·da⌋
    // times, and the decision value is 2·db − da + 2·db·i − 2·da·k.
    int64_t turns = 0, decision = 2 * db - da;
    if (first > 0) {
        const Division part = MultiplyDivide(static_cast<uint64_t>(2 * db), static_cast<uint64_t>(first),
                                             static_cast<uint64_t>(2 * da));
        const auto remainder = static_cast<int64_t>(part.remainder);
        const int64_t carry = (remainder + da - 1) / (2 * da);  // 0 or 1
        turns = static_cast<int64_t>(part.quotient) + carry;
        decision += remainder - 2 * da * carry;
    }
    const int64_t along = a1 + sa * first, across = b1 + sb * turns;
    walk.x = xLong ? along : across;
    walk.y = xLong ? across : along;
    walk.decision = decision;
    walk.remaining = last - first + 1;
    walk.alongX = xLong ? sa : 0;
    walk.alongY = xLong ? 0 : sa;
    walk.acrossX = xLong ? 0 : sb;
    walk.acrossY = xLong ? sb : 0;
    walk.flatGain = 2 * db;
    walk.turnGain = 2 * db - 2 * da;
    return walk;
}
