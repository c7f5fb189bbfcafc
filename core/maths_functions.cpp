/*
 * BASIC number functions over doubles. Angles go in and come out in degrees through fixed factors
 * around the <cmath> calls, while MOD and RND first turn their arguments into machine integers
 * with the saturating truncations, and RND draws from the ISAAC generator.
 */
#include "core/maths_functions.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/isaac_random.h"
#include "core/number_conversion.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Whether the closed ranges [a, a + la] and [b, b + lb] (either way round) meet.
bool RangesMeet(double a, double la, double b, double lb) {
    // Each range is put in order first: a=5, la=-3 and b=5, lb=2 give [2,5] and [5,7], so start=5
    // and end=5, and touching counts as meeting.
    const double start = std::max(std::min(a, a + la), std::min(b, b + lb));
    const double end = std::min(std::max(a, a + la), std::max(b, b + lb));
    return start <= end;
}

}  // namespace

double SIN(double degrees) { return std::sin(degrees * kDegreesToRadians); }
double COS(double degrees) { return std::cos(degrees * kDegreesToRadians); }
double TAN(double degrees) { return std::tan(degrees * kDegreesToRadians); }

double ASIN(double x) {
    // Inputs outside -1..1 give the end angles instead of NaN from asin.
    if (x >= 1) return 90;
    if (x <= -1) return -90;
    return std::asin(x) * kRadiansToDegrees;
}

double ACOS(double x) {
    if (x >= 1) return 0;
    if (x <= -1) return 180;
    return std::acos(x) * kRadiansToDegrees;
}

double ATAN(double y, double x) { return std::atan2(y, x) * kRadiansToDegrees; }
double POW(double a, double b) { return std::pow(a, b); }
double SQR(double x) { return std::sqrt(x); }
double ABS(double x) { return x < 0 ? -x : x; }

double MOD(double a, double b) {
    if (b == 0.0) return 0;
    // Both are truncated, so MOD(7.9, -2.5) is 7 % -2 = 1, and b=0.5 becomes divisor 0 and gives
    // 0.
    const int dividend = TruncateToInt(a);
    const int divisor = TruncateToInt(b);
    // The most negative int divided by -1 overflows; its remainder is 0.
    if (divisor == 0 || divisor == -1) return 0;
    return dividend % divisor;
}

double RND(double n) {
    if (n <= 0) return 0;
    const uint32_t drawn = IsaacGenerate();
    const uint32_t limit = TruncateToUnsigned(n);
    // limit + 1 would wrap to 0, so the whole 32-bit draw is returned. Otherwise RND(5.7) gives
    // limit 5 and drawn % 6, from 0 to 5.
    if (limit == UINT32_MAX) return drawn;
    return drawn % (limit + 1);
}

double BOXOVERLAP(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                  double h2) {
    return RangesMeet(x1, w1, x2, w2) && RangesMeet(y1, h1, y2, h2) ? 1.0 : 0.0;
}
