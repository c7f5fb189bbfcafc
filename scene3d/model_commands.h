// BASIC commands that build, load, save, draw and query the models of the
// scene's object slots. Slot numbers outside 0..4095 are ignored: the
// command does nothing (the queries give 0, MODELFACE a zeroed array).
#pragma once

class DynString;
class NumberArray;

// How MODELEND makes normals: 1 per vertex, 2 smoothed over vertices at one
// position, anything else none.
void NORMALMODE3D(double mode);
// Starts building a model in the slot, beginning with a strip.
void MODELBEGIN(double slot);
void MODELVERTEX(double x, double y, double z, double u, double v, double colour);
// Starts a new strip within the model being built.
void MODELBREAK();
void MODELEND();

// Writes the slot's model as a kvx file. The status is 1 whatever happened.
double MODELSAVE(const DynString& file, double slot);
// Loads a kvx model or a scene file, found on disk or in the resource
// archive, into the slot: 1 when loaded, 0 not. On success `file` holds the
// path that was opened. Loading into the slot being built ends the build.
double MODELLOAD(DynString& file, double slot);

// Draws the slot's model (every object of a scene) at a frame with the 3D
// textures, placed by the transform stack.
void MODELDRAW(double slot, double frame);
// As MODELDRAW at frame a; the other arguments are not used.
void MODELDRAWANIM(double slot, double frameA, double frameB, double blend, double flag);

// The number of triangles of the slot's first frame.
double MODELTRIANGLES(double slot);
// Dimensions `face` (3, 9) and fills row k with corner k of that triangle of
// the frame: x, y, z, u, v, colour, normal x, y, z. An unknown triangle
// leaves the rows 0.
void MODELFACE(double slot, double frame, double triangle, NumberArray& face);
