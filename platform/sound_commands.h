// The BASIC sound-effect commands over the sample slots. Slots 0..127 are
// reachable (higher numbers up to 255 mean slot 127); negative numbers and
// numbers above 255 are refused. A sound id is the mixer channel plus 256
// times the slot used.
#pragma once

#include "core/dyn_string.h"

// Loads file$ (on disk or from the archive) into a slot; a file that does not
// load leaves the slot empty.
void LOADSOUND(const DynString& file, double slot, double buffers);
// Plays a slot's sample once at volume 0..1 (pan -1..1 has no effect);
// returns the sound id, or -1 when the slot is empty or refused or no channel
// is free.
double PLAYSOUND(double slot, double pan, double volume);
// 1 while the mixer channel of the sound id plays anything, else 0.
double ISSOUNDPLAYING(double id);
// Stops every sound channel; the music goes on.
void STOPALLSOUNDS();
