// The line editor of INPUT: the player's key characters edit a text drawn
// over the current screen, one frame per key check, until the line end
// (Start on the hand-held).
#pragma once

#include "core/dyn_string.h"

// Edits `text` at (x, y) in the current font; the screen under it is kept in
// screen slot 3 while the editor runs.
void INPUT(DynString& text, double x, double y);
// Edits an empty text, then reads it as a number (0 when it is none).
void INPUT(double& value, double x, double y);
// Edits a text that starts as "File:" at (0, 100); the whole text, "File:"
// included.
DynString PROMPTFILENAME_S();
