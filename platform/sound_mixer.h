// The sound output and its sample slots over SDL_mixer: the mixer object that
// stands for the open audio output, and the 256 slots that each hold one
// loaded sample. Start-up creates both; shut-down destroys the slots, then the
// mixer.
#pragma once

#include <SDL/SDL_mixer.h>

// The open audio output: 44100 Hz, signed 16-bit little-endian, stereo, a
// buffer of 256 sample frames. An output that cannot open is not reported;
// SDL_mixer then plays nothing.
class SoundMixer {
public:
    static constexpr int kFrequency = 44100;
    static constexpr Uint16 kFormat = AUDIO_S16LSB;
    static constexpr int kChannels = 2;
    static constexpr int kBufferFrames = 256;

    // Opens the output; when it opens, every channel is set to full volume
    // and the music to half.
    SoundMixer();
    // Closes the output.
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;
};

// One sample slot: a loaded sample, or null.
class SoundSlot {
public:
    SoundSlot() = default;
    ~SoundSlot();
    SoundSlot(const SoundSlot&) = delete;
    SoundSlot& operator=(const SoundSlot&) = delete;

    // Replaces the sample by the one in file `name`; a file that does not
    // load leaves the slot empty. The mixer and the buffer count are not
    // needed by SDL_mixer. Returns 1.
    int load(SoundMixer* mixer, const char* name, int buffers);
    // Plays the sample once on the first free channel at volume 0..100; the
    // pan (-255..255) has no effect. The channel, or -1 when the slot is
    // empty or no channel is free.
    int play(int pan, int volume);
    // Halts every channel. Returns 1.
    int stop();
    // Whether mixer channel `channel` plays anything (-1 never does).
    int isPlaying(int channel);

    Mix_Chunk* sample = nullptr;
};

// The number of slots start-up creates.
constexpr int kSoundSlotCount = 256;

// The audio output and the slot array (kSoundSlotCount slots); null before
// start-up and after shut-down.
extern SoundMixer* MixerInstance;
extern SoundSlot* SoundSlots;

// Shut-down's releases: the slots (last first, each freeing its sample), then
// the mixer (audio output closed); each pointer is left null.
void ReleaseSoundSlots();
void ReleaseMixer();
