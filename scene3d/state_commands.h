// BASIC commands that set up 3D drawing (camera, culling, texture mode) and
// the auxiliary and reserved 3D commands.
#pragma once

class DynString;
class NumberArray;

// Camera and state.
// Enters perspective drawing: depth test on, no culling, no texture.
void BEGIN3D(double nearPlane, double farPlane, double fov);
// Back to 2D drawing on the whole screen.
void END3D();
void CAMERA3D(double eyeX, double eyeY, double eyeZ, double targetX, double targetY, double targetZ);
void CAMERAUP3D(double x, double y, double z);
void CULLMODE3D(double sign);
void CLEARDEPTH3D();
// Chooses the sprites that texture the next models (a negative first sprite
// means none). Sprite numbers beyond the sprite table are refused: the
// settings and the bound texture stay as they were.
void TEXTURES3D(double spriteA, double spriteB);
void TEXMODE3D(double mode);

// Auxiliary commands. This platform projects nothing and draws no 3D lines
// or dots: the commands convert their arguments and leave the outputs as
// they were.
void PROJECT3D(double x, double y, double z, double& outX, double& outY, double& outZ);
// The y coordinate counts from the screen's bottom line.
void UNPROJECT3D(double x, double y, double z, double& outX, double& outY, double& outZ);
void LINE3D(double x1, double y1, double z1, double x2, double y2, double z2, double width, double colour);
void DOT3D(double x, double y, double z, double size, double colour);
// 3D text and sprites draw nothing here; SPRITE3D leaves the culling as
// CULLMODE3D last chose it.
void TEXT3D(const DynString& text, double a, double b, double c, double d);
void SPRITE3D(double sprite, double a, double b, double c, double d);
// Prints the text and a line feed to the standard output.
void DEBUGPRINT(const char* text);

// Platform hooks of PROJECT3D and UNPROJECT3D: 1 with the three results
// written, or 0.
int ProjectPoint(float x, float y, float z, float* outX, float* outY, float* outZ);
int UnprojectPoint(float x, float y, float z, float* outX, float* outY, float* outZ);

// Reserved commands, without visible effect.
void RESERVED3D1(double a, double b);
void RESERVED3D2(double a, double b);
void RESERVED3D3(double a, double b, double c, double d, double e, double f, double g, double h, double i);
void RESERVED3D4(double a, double b, double c);
void RESERVED3D5(double a, double b, double c, double d);
void RESERVED3D6(double a);
void RESERVED3D7();
double RESERVED3D8(double a, const DynString& b, const DynString& c);
void RESERVED3D9(const DynString& text);
// Hands the elements, as levels 0.0 to 1.0 turned into bytes, to the scene;
// an empty or undimensioned array ends the program with error 9.
void RESERVED3D10(NumberArray& levels);
