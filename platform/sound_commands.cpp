/*
 * Turns BASIC slot numbers, pans and volumes into calls on the shared SoundSlots array. Each
 * command does nothing, or returns its failure value, while the slots are not created.
 */
#include "platform/sound_commands.h"

#include <cstdio>

#include "core/number_conversion.h"
#include "files/bundle_archive.h"
#include "platform/sound_mixer.h"

namespace {

constexpr int kHighestSlot = 127;    // the last slot the commands reach
constexpr int kHighestNumber = 255;  // the last slot number they accept

// The slot index for a BASIC slot number, or -1 when the number is refused.
int SlotIndex(double slot) {
    const int s = TruncateToInt(slot);
    if (s < 0 || s > kHighestNumber) return -1;
    // Numbers 127 to 255 all land on slot 127; for example, 200 gives 127.
    return s < kHighestSlot ? s : kHighestSlot;
}

}  // namespace

void LOADSOUND(const DynString& file, double slot, double buffers) {
    const int s = SlotIndex(slot);
    if (!SoundSlots || s < 0) return;
    char name[BundleArchive::kPathSize];
    // A name the archive resolves is replaced by the resolved path; any other name is used as
    // given, cut to kPathSize.
    if (!PrimaryArchive || !PrimaryArchive->resolve(file.cStr(), name, sizeof name))
        std::snprintf(name, sizeof name, "%s", file.cStr());
    SoundSlots[s].load(MixerInstance, name, TruncateToInt(buffers));
}

double PLAYSOUND(double slot, double pan, double volume) {
    const int s = SlotIndex(slot);
    if (!SoundSlots || s < 0) return -1.0;
    // The pan is clamped to -255..255; for example, 0.5 gives TruncateToInt(127.5) = 127.
    const int panning = pan >= 1.0 ? 255 : pan >= -1.0 ? TruncateToInt(pan * 255.0) : -255;
    const double v = volume * 100.0;
    // The volume is clamped to 0..100; for example, 0.456 gives 45.6, which truncates to 45.
    const int level = v >= 100.0 ? 100 : v < 0.0 ? 0 : TruncateToInt(v);
    const int channel = SoundSlots[s].play(panning, level);
    if (channel < 0) return -1.0;
    // Channel 3 on slot 5 gives 3 + 256 × 5 = 1283.
    return channel + 256.0 * s;
}

double ISSOUNDPLAYING(double id) {
    if (!SoundSlots || !(id >= 0.0)) return 0.0;
    // Any slot will do, since isPlaying looks only at the channel: 1283 % 256 = 3. The test !(id
    // >= 0) also refuses NaN.
    return SoundSlots[0].isPlaying(TruncateToInt(id) % 256) ? 1.0 : 0.0;
}

void STOPALLSOUNDS() {
    if (!SoundSlots) return;
    for (int s = 0; s <= kHighestSlot; ++s) SoundSlots[s].stop();
}
