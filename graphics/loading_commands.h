// The BASIC commands that load pictures and fonts into the graphics device.
// Every name is resolved through the primary resource archive first, so a
// picture is found next to the program or unpacked from the archive.
#pragma once

#include "core/dyn_string.h"

// A picture into a sprite with the device's transparent colour; the sprite
// is empty when the load fails.
void LOADSPRITE(const DynString& file, double sprite);
// LOADSPRITE with the key 0x8000ff, silent; 1/0.
double LoadSpriteDefaultKey(const DynString& file, double sprite);
// LOADSPRITE, then the animation cell size when a picture was loaded.
void LOADANIMSPRITE(const DynString& file, double sprite, double frameWidth, double frameHeight);
// A font picture into a font slot (clamped to 0..31), which becomes the
// current font; the built-in font when the picture cannot be loaded.
void LOADFONT(const DynString& file, double font);
// The background picture, shown at once; no background when it fails.
void LOADBMP(const DynString& file);
// A 1.5-second cross-fade from the current screen to a new background.
void FADEBACKGROUND(const DynString& file);
