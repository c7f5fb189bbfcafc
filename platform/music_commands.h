// The BASIC music commands: one piece of music at a time, streamed from its
// file by SDL_mixer and looped.
#pragma once

#include <SDL/SDL_mixer.h>

#include "core/dyn_string.h"

// The music loaded by PLAYMUSIC, or null.
extern Mix_Music* CurrentMusic;

// Frees the current music and loops file$ (opened as named, never from the
// archive) at full music volume. A file that does not load prints
// "PLAYMUSIC:" and SDL's error text and leaves no music.
void PLAYMUSIC(const DynString& file);
// Frees the current music (halting it); also shut-down's release.
void STOPMUSIC();
// Music volume 0..1.
void SETMUSICVOLUME(double volume);
