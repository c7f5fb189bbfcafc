// The transform stack commands that place the next model, and two stand-alone
// matrix routines. Matrices are 16 floats, column-major (row r, column c at
// index 4c + r); points are column vectors (x, y, z, 1).
#pragma once

class NumberArray;

// Starts the current entry again from its parent's matrix (the identity at
// depth 0), dropping queued rotations and matrices, with a new position; the
// scale stays.
void MOVE3D(double x, double y, double z);
// As MOVE3D, but sets the scale and keeps the position.
void SCALE3D(double x, double y, double z);
// Queues a rotation by `angle` degrees about the axis. A single non-zero
// component turns about that coordinate axis (by its sign); an axis of
// length 0.0001 or less turns nothing. Up to 16 per entry; later ones are
// ignored, though the entry still composes again.
void ROTATE3D(double angle, double axisX, double axisY, double axisZ);
// Queues the 16 elements of a one-dimensional array of 16 (elements 0..3
// the first column); any other array does nothing. Up to 16 per entry;
// later ones are ignored, though the entry still composes again.
void MATRIX3D(NumberArray& matrix);
// Composes the current entry and opens a new one on top of it. At the top
// entry (depth 15) only the composition happens: the depth stays.
void PUSH3D();
// Back to the parent entry; at depth 0 entry 0 becomes the identity again.
void POP3D();

// Inverts m in place, taking it for a rotation plus a translation.
void RigidInverse(float m[16]);
// Replaces p by m applied to (p, 1); row 3 of m is not used.
void TransformPoint(const float m[16], float p[3]);

// Scratch values of the matrix routines, shared with the collision tests
// (the 3D code runs on one thread and is not re-entrant).
extern float TransformScratchMatrix[16];
extern float TransformScratchVector[3];
