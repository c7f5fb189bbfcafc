// One saved copy of the whole screen, kept in a sprite: the picture the
// modal routines redraw over every frame.
#pragma once

// The sprite slot that holds the saved screen (100).
extern double QrnGrabSprite;

// The whole 320 × 240 back buffer into the sprite; replaces an earlier save.
double QrnSaveScreen();
// The sprite drawn at (0, 0).
double QrnRestoreScreen();
