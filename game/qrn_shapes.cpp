/*
 * Draws outline and filled shapes with DRAWLINE, DRAWRECT and SETPIXEL, and splits a colour into
 * its bytes; each routine stands alone and returns 0.
 */
#include "game/qrn_shapes.h"

#include <cmath>

#include "core/maths_functions.h"
#include "core/number_conversion.h"
#include "graphics/drawing_commands.h"

double QrnDrawBox(double x1, double y1, double x2, double y2, double colour) {
    DRAWLINE(x1, y1, x2, y1, colour);
    DRAWLINE(x2, y1, x2, y2, colour);
    DRAWLINE(x2, y2, x1, y2, colour);
    DRAWLINE(x1, y2, x1, y1, colour);
    return 0;
}

double QrnDrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, double colour) {
    DRAWLINE(x1, y1, x2, y2, colour);
    DRAWLINE(x2, y2, x3, y3, colour);
    DRAWLINE(x3, y3, x1, y1, colour);
    return 0;
}

// Fills first so the four edges land on top.
double QrnDrawPanel(double x1, double y1, double x2, double y2, double topLeft, double bottomRight, double fill) {
    DRAWRECT(x1, y1, x2 - x1, y2 - y1, fill);
    DRAWLINE(x1, y1, x2, y1, topLeft);
    DRAWLINE(x2, y1, x2, y2, bottomRight);
    DRAWLINE(x2, y2, x1, y2, bottomRight);
    DRAWLINE(x1, y2, x1, y1, topLeft);
    return 0;
}

// Each edge stops 2 px short of the corners, and one pixel sits diagonally inside each corner,
// giving a cut corner.
double QrnDrawRoundFrame(double x1, double y1, double x2, double y2, double c1, double c2) {
    DRAWLINE(x1 + 2, y1, x2 - 2, y1, c1);
    DRAWLINE(x1, y1 + 2, x1, y2 - 2, c1);
    DRAWLINE(x2, y1 + 2, x2, y2 - 2, c2);
    DRAWLINE(x1 + 2, y2, x2 - 2, y2, c2);
    SETPIXEL(x1 + 1, y1 + 1, c1);
    SETPIXEL(x1 + 1, y2 - 1, c1);
    SETPIXEL(x2 - 1, y1 + 1, c2);
    SETPIXEL(x2 - 1, y2 - 1, c2);
    return 0;
}

namespace {

// Mirrors one computed point into all four quadrants, truncating the coordinates for SETPIXEL.
void SetEllipsePoints(double cx, double cy, double x, double y, double colour) {
    SETPIXEL(std::trunc(cx + x), std::trunc(cy + y), colour);
    SETPIXEL(std::trunc(cx + x), std::trunc(cy - y), colour);
    SETPIXEL(std::trunc(cx - x), std::trunc(cy - y), colour);
    SETPIXEL(std::trunc(cx - x), std::trunc(cy + y), colour);
}

}  // namespace

double QrnDrawEllipse(double cx, double cy, double rx, double ry, double colour) {
    const double rx2 = rx * rx;
    const double ry2 = ry * ry;
    double x = 0;
    double y = ry;
    double px = 0;
    // px and py track 2·ry²·x and 2·rx²·y; region 1 runs while the curve is flatter than 45°,
    // where x steps at every point.
    double py = 2 * rx2 * y;
    SetEllipsePoints(cx, cy, x, y, colour);

    // Trace for rx = ry = 2: p starts at -3, region 1 plots (1, 2) and (2, 1), then region 2
    // restarts p at 9 and plots (2, 0).
    double p = ry2 - rx2 * ry + rx2 / 4;
    while (px < py) {
        x += 1;
        px += 2 * ry2;
        if (p < 0) {
            p += ry2 + px;
        } else {
            y -= 1;
            py -= 2 * rx2;
            p += ry2 + px - py;
        }
        SetEllipsePoints(cx, cy, x, y, colour);
    }

    p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1) * (y - 1) - rx2 * ry2;
    // Region 2 steps y down to 0, and steps x only when p is not positive.
    while (y > 0) {
        y -= 1;
        py -= 2 * rx2;
        if (p > 0) {
            p += rx2 - py;
        } else {
            x += 1;
            px += 2 * ry2;
            p += rx2 - py + px;
        }
        SetEllipsePoints(cx, cy, x, y, colour);
    }
    return 0;
}

double QrnFillEllipse(double x, double y, double w, double h, double colour) {
    const double cx = x + w / 2;
    const double a = w / 2;
    const double b = h / 2;
    // Draws one line per row from d = -b to b: w 10 and h 4 give half widths 0, 4.33, 5, 4.33 and
    // 0 on rows y to y + 4.
    for (double d = -b; d <= b; ++d) {
        // A flat ellipse (b = 0) is its middle line: the limit of the half
        // width as b goes to 0, where the formula would divide 0 by 0.
        const double half = b == 0 ? a : (a / b) * SQR(b * b - d * d);
        DRAWLINE(std::trunc(cx - half), std::trunc(y + b + d), std::trunc(cx + half), std::trunc(y + b + d),
                 colour);
    }
    return 0;
}

double QrnSplitColour(double colour, double& r, double& g, double& b) {
    // For example, 0x3366FF gives r 255, g 102 and b 51.
    const uint32_t value = static_cast<uint32_t>(TruncateToInt(colour));
    r = value & 0xFF;
    g = (value & 0xFF00) / 256;
    b = (value & 0xFF0000) / 65536;
    return 0;
}
