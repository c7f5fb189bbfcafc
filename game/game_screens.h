// The game's screens besides the play field and the effects they share.
#pragma once

#include "core/dyn_string.h"

// Prints the text rotated left by one character at (0, y), waits 50 ms and
// returns the rotated text.
DynString ScrollMarquee(const DynString& text, double y);
// Four jagged random rays from (x, y), one into each diagonal quarter.
void DrawFirework(double x, double y, double colour);
// Cuts the cells of a sprite sheet (and of `extra` further sheets in the
// following slots) into sprites numbered from `first`, row by row.
void CutSpriteSheet(double sheet, double columns, double rows, double cellWidth, double cellHeight,
                    double first, double extra);
// The status line along the bottom of the play field.
void DrawHud();
void ShowNextLevel();
// Resume or quit over the frozen game frame.
void RunPauseMenu();
void ShowStory();
void ShowGameOver();
void ShowFinale();
// The whole part of a / b, plus 1 when the whole part of b / 2 is at most
// a MOD b.
double DivideRounded(double a, double b);
// Prints the hero's map cell and pixel position.
void DebugPrintHero();
