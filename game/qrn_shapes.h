// Outline shapes of the routine collection, drawn with the 2D commands.
// Coordinates go to the commands as they are; colours are 0xBBGGRR.
#pragma once

// The four edges (x1, y1)-(x2, y1)-(x2, y2)-(x1, y2)-(x1, y1).
double QrnDrawBox(double x1, double y1, double x2, double y2, double colour);
double QrnDrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3, double colour);
// A filled rectangle with a bevel: top and left edges in topLeft, right and
// bottom edges in bottomRight.
double QrnDrawPanel(double x1, double y1, double x2, double y2, double topLeft, double bottomRight, double fill);
// A frame with cut corners: top and left edges and their corner pixels in c1,
// right and bottom edges and theirs in c2.
double QrnDrawRoundFrame(double x1, double y1, double x2, double y2, double c1, double c2);
// The outline of the ellipse about (cx, cy) with radii rx, ry (midpoint
// algorithm).
double QrnDrawEllipse(double cx, double cy, double rx, double ry, double colour);
// The ellipse inside the box (x, y, w, h), filled with horizontal lines; a
// height of 0 gives its one middle line.
double QrnFillEllipse(double x, double y, double w, double h, double colour);
// The red, green and blue bytes of a colour 0xBBGGRR.
double QrnSplitColour(double colour, double& r, double& g, double& b);
