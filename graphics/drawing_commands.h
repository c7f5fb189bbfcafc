// The BASIC commands that draw in two dimensions and query the screen. Each
// converts its numbers (int: truncated; float: single precision; colour:
// 0xBBGGRR truncated to unsigned) and calls one operation of the graphics
// device; without a device they do nothing and return 0.
#pragma once

#include <cstdint>

#include "core/dyn_string.h"

// The font slot (0..31) of the text commands.
extern int32_t CurrentFont;

void CLEARSCREEN();
// Blend and device alpha from a level clamped to -1..1: 0 plain, positive
// additive, negative mix.
void SETALPHA(double a);
// The same from a single-precision level (FADEBACKGROUND's steps).
void SetAlphaLevel(float level);

void DRAWANIMFRAME(double sprite, double frame, double x, double y);
void DRAWANIMROTOZOOM(double sprite, double frame, double x, double y, double angle, double zoom);
void DRAWANIMSTRETCHED(double sprite, double frame, double x, double y, double w, double h);
double ANIMCOLLISION(double sprite1, double frame1, double x1, double y1, double sprite2, double frame2,
                     double x2, double y2);
void SETDEVICEOPTION(double flag);

void DRAWSPRITE(double sprite, double x, double y);
void DRAWSPRITEROTATED(double sprite, double x, double y, double angle);
void DRAWSPRITEROTOZOOM(double sprite, double x, double y, double angle, double zoom);
void DRAWSPRITESTRETCHED(double sprite, double x, double y, double w, double h);
// Stretched about the picture's centre by the two zoom factors.
void DRAWSPRITEZOOMED(double sprite, double x, double y, double zoomX, double zoomY);
void GRABSPRITE(double sprite, double x, double y, double w, double h);
// The current screen becomes the background every frame starts from.
void GRABBACKGROUND();
void SETFONT(double font);
void SETTRANSPARENTCOLOUR(double colour);
uint32_t GetSpriteHandle(int32_t sprite);
double SPRITECOLLISION(double sprite1, double x1, double y1, double sprite2, double x2, double y2);

void DRAWLINE(double x1, double y1, double x2, double y2, double colour);
void SETPIXEL(double x, double y, double colour);
// Filled; a negative width or height extends to the left or top.
void DRAWRECT(double x, double y, double w, double h, double colour);
double GETPIXEL(double x, double y);
void GETSPRITESIZE(double sprite, double& w, double& h);
void GETFONTSIZE(double& w, double& h);
void GETSCREENSIZE(double& w, double& h);
void SETVIEWPORT(double x, double y, double w, double h);

void CREATERENDERTARGET(double target, double sprite, double w, double h);
// Below 0: drawing goes to the screen again.
void USERENDERTARGET(double target);
// Sprite -1 for an untextured polygon.
void BEGINPOLYGON(double sprite);
void POLYGONVERTEX(double x, double y, double tx, double ty, double colour);
void ENDPOLYGON();

void SETMAXFPS(double fps);
double ISFULLSCREEN();
void DRAWTEXT(const DynString& text, double x, double y);
void DrawTextNumber(double value, double x, double y);
double SAVESCREEN(const DynString& file);
double SAVESPRITE(const DynString& file, double sprite);
