#include "platform/sound_mixer.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdio>

#include "files/fopen_case.h"
#include "platform/muted_error_output.h"

SoundMixer* MixerInstance = nullptr;
SoundSlot* SoundSlots = nullptr;

namespace {

// Whether the audio output is open. SDL_mixer keeps its channel count after
// closing the output but not the channels, so channel calls are made only
// while it is open.
bool OutputOpen() { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

}  // namespace

SoundMixer::SoundMixer() {
    bool opened;
    {
        // The audio drivers report each output they fail to open on the
        // standard error (ALSA alone in half a dozen lines); one line of our
        // own says what it means.
        MutedErrorOutput muted;
        opened = Mix_OpenAudio(kFrequency, kFormat, kChannels, kBufferFrames) == 0;
    }
    if (!opened) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: No audio output (%s): the program runs silently\n", program_invocation_short_name,
                     Mix_GetError());
        return;
    }
    Mix_Volume(-1, MIX_MAX_VOLUME);
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
}

SoundMixer::~SoundMixer() { Mix_CloseAudio(); }

SoundSlot::~SoundSlot() {
    if (sample) Mix_FreeChunk(sample);
    sample = nullptr;
}

int SoundSlot::load(SoundMixer* /*mixer*/, const char* name, int /*buffers*/) {
    if (sample) Mix_FreeChunk(sample);
    sample = nullptr;
    // Opened like every other data file, so a name that differs from the
    // file's only in letter case still loads.
    FILE* file = name ? fopen_case(name, "rb") : nullptr;
    if (!file) return 1;
    SDL_RWops* stream = SDL_RWFromFP(file, 1);
    if (!stream) {
        std::fclose(file);
        return 1;
    }
    sample = Mix_LoadWAV_RW(stream, 1);
    return 1;
}

int SoundSlot::play(int /*pan*/, int volume) {
    if (!sample || !OutputOpen()) return -1;
    Mix_VolumeChunk(sample, volume * MIX_MAX_VOLUME / 100);
    return Mix_PlayChannelTimed(-1, sample, 0, -1);
}

int SoundSlot::stop() {
    if (OutputOpen()) Mix_HaltChannel(-1);
    return 1;
}

int SoundSlot::isPlaying(int channel) {
    return channel != -1 && OutputOpen() && Mix_Playing(channel) ? 1 : 0;
}

void ReleaseSoundSlots() {
    delete[] SoundSlots;  // destroys the slots last first
    SoundSlots = nullptr;
}

void ReleaseMixer() {
    delete MixerInstance;
    MixerInstance = nullptr;
}
