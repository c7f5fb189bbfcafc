/*
 * Plays one looped piece of music at a time through SDL_mixer; CurrentMusic holds it, so each
 * PLAYMUSIC or STOPMUSIC frees the one before.
 */
#include "platform/music_commands.h"

#include <cstdio>

#include "core/number_conversion.h"

Mix_Music* CurrentMusic = nullptr;

void PLAYMUSIC(const DynString& file) {
    STOPMUSIC();
    CurrentMusic = Mix_LoadMUS(file.cStr());
    if (CurrentMusic) {
        Mix_PlayMusic(CurrentMusic, -1);
    } else {
        std::puts("PLAYMUSIC:");
        std::puts(SDL_GetError());
    }
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

void STOPMUSIC() {
    if (CurrentMusic) Mix_FreeMusic(CurrentMusic);
    CurrentMusic = nullptr;
}

// MIX_MAX_VOLUME is 128, so a volume of 0.5 becomes TruncateToInt(64.0) = 64.
void SETMUSICVOLUME(double volume) { Mix_VolumeMusic(TruncateToInt(volume * MIX_MAX_VOLUME)); }
