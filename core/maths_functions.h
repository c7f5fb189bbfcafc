// BASIC number functions: trigonometry in degrees, powers, roots, absolute
// value, integer remainder, RND and the box overlap test.
#pragma once

double SIN(double degrees);
double COS(double degrees);
double TAN(double degrees);
double ASIN(double x);
double ACOS(double x);
// The direction of the vector (x, y) in degrees, -180 to 180.
double ATAN(double y, double x);
double POW(double a, double b);
double SQR(double x);
double ABS(double x);
// The remainder of the 32-bit integer division of a by b (its sign follows
// a); 0 when b is 0.
double MOD(double a, double b);
// An integer from 0 to n inclusive; 0 when n <= 0.
double RND(double n);
// 1.0 when the boxes overlap or touch, else 0.0; negative sizes are allowed.
double BOXOVERLAP(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                  double h2);
