/*
 * Checks the sound and music commands by mixing through SDL's disk audio driver and reading the
 * raw samples back from its file. WriteToneWav builds the test tones, and FindSoundings splits the
 * mixed output into stretches with their length, peak and RMS, so the tests can check timing and
 * loudness. The fixture sets the driver's environment before opening the mixer and sound slots for
 * each test, and closes them again afterwards. Finish closes everything before reading the file,
 * so the buffered output is written out first. WaitFor and WaitForFrames poll the output file's
 * size while the mixer runs on its own thread.
 */
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <errno.h>  // program_invocation_short_name
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime_shutdown.h"
#include "files/bundle_archive.h"
#include "platform/music_commands.h"
#include "platform/sound_commands.h"
#include "platform/sound_mixer.h"
#include "tests/support/temp_dir.h"

namespace {

// Must match the rate written into the WAV header and the one the mixer outputs, or lengths in
// frames would not compare.
constexpr int kRate = 44100;
// Two channels of two bytes each; 44100 frames then take 176400 bytes.
constexpr int kFrameBytes = 4;  // 16-bit stereo
constexpr int kToneAmplitude = 16000;

// A stereo 16-bit 44100 Hz WAV file of a 1 kHz sine, the same on both sides.
void WriteToneWav(const std::string& path, int frames, int amplitude) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i) {
        // Zeros of the sine fall on multiples of 0.05 frames: an offset of
        // 0.025 keeps every sample away from 0 and puts one on the crest.
        const double phase = 2.0 * M_PI * 1000.0 * (i + 0.025) / kRate;
        const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
        samples.push_back(s);
        samples.push_back(s);
    }
    // Two bytes per sample: 4410 stereo frames give 8820 samples and 17640 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // Writes the lowest byte first, the little-endian order that WAV headers use.
    auto u32 = [](std::string& out, uint32_t v) {
        for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
    };
    auto u16 = [](std::string& out, uint16_t v) {
        out += static_cast<char>(v);
        out += static_cast<char>(v >> 8);
    };
    std::string wav = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk
    // and 8 for the data chunk header, so 36 plus the data.
    u32(wav, 36 + dataBytes);
    wav += "WAVEfmt ";
    u32(wav, 16);
    u16(wav, 1);  // PCM
    u16(wav, 2);
    u32(wav, kRate);
    // Byte rate and then block align: 176400 bytes per second and 4 bytes per frame.
    u32(wav, kRate * kFrameBytes);
    u16(wav, kFrameBytes);
    u16(wav, 16);
    wav += "data";
    u32(wav, dataBytes);
    wav.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(wav.data(), 1, wav.size(), file);
    std::fclose(file);
}

// One stretch of sound in the output (left side; the right must match).
struct Sounding {
    size_t start = 0;
    size_t frames = 0;
    int peak = 0;
    double rms = 0;
};

// The output split into stretches of sound separated by at least 16 silent
// frames.
std::vector<Sounding> FindSoundings(const std::vector<int16_t>& out) {
    std::vector<Sounding> found;
    // Samples are interleaved left, right, so there are half as many frames as samples.
    const size_t frames = out.size() / 2;
    size_t i = 0;
    while (i < frames) {
        // Only the left side opens a stretch; the tone's offset keeps its samples nonzero, so a
        // zero frame means silence and not a zero crossing.
        if (out[2 * i] == 0) {
            ++i;
            continue;
        }
        Sounding s;
        s.start = i;
        size_t last = i;
        double sum = 0;
        // Runs until 16 zero frames in a row or the end of the output, leaving i past those zeros
        // for the outer loop. Shorter gaps stay inside the stretch.
        for (size_t silent = 0; i < frames && silent < 16; ++i) {
            const int v = out[2 * i];
            EXPECT_EQ(out[2 * i + 1], v) << "frame " << i;
            if (v == 0) {
                ++silent;
                continue;
            }
            silent = 0;
            last = i;
            s.peak = std::max(s.peak, std::abs(v));
            sum += double(v) * v;
        }
        // Counts from the first to the last nonzero frame, so the trailing silent frames are left
        // out and inner gaps are kept.
        s.frames = last + 1 - s.start;
        // Zero frames inside the stretch still count in the divisor; a whole sine gives amplitude
        // / √2, about 11314 for 16000.
        s.rms = std::sqrt(sum / double(s.frames));
        found.push_back(s);
    }
    return found;
}

// Runs the mixer on SDL's disk audio driver, which writes every mixed sample
// to a file a little faster than real time.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = dir_ / "mixed.raw";
        // Set before Open, since SDL reads the driver and its file name when the mixer opens the
        // audio device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "2", 1);
        tone_ = dir_ / "tone.wav";
        // A tenth of a second, 4410 frames.
        WriteToneWav(tone_, kRate / 10, kToneAmplitude);
        Open();
    }

    void TearDown() override {
        Close();
        // Leaves the dummy driver for anything that opens audio after this test, so nothing else
        // writes into the output file.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void Open() {
        MixerInstance = new SoundMixer;
        SoundSlots = new SoundSlot[kSoundSlotCount];
    }

    void Close() {
        STOPMUSIC();
        ReleaseSoundSlots();
        ReleaseMixer();
    }

    // Closes the output and returns every sample written (left, right, ...).
    std::vector<int16_t> Finish() {
        // Closing first makes the driver flush its buffer, so the file is complete before it is
        // read.
        Close();
        std::vector<int16_t> out;
        FILE* file = std::fopen(output_.c_str(), "rb");
        if (!file) {
            ADD_FAILURE() << "no output file";
            return out;
        }
        int16_t buffer[4096];
        // Reads two-byte samples; an odd trailing byte would be dropped.
        for (size_t n; (n = std::fread(buffer, 2, 4096, file)) > 0;) out.insert(out.end(), buffer, buffer + n);
        std::fclose(file);
        return out;
    }

    long OutputBytes() const {
        struct stat st {};
        // A file not yet created counts as empty, so waiting can begin before the driver writes
        // anything.
        return stat(output_.c_str(), &st) == 0 ? long(st.st_size) : 0;
    }

    // Waits (at most 20 s) until `done` holds.
    static void WaitFor(const std::function<bool()>& done, const char* what) {
        // On timeout this adds a non-fatal failure and returns, so the test goes on and fails on
        // its later checks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out waiting for " << what;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Waits until `frames` more frames reached the file (the file is written
    // through a buffer, so this is a lower bound of what was mixed).
    void WaitForFrames(long frames) {
        // The extra 16384 bytes allow for data still held in the write buffer: for 4096 frames the
        // file must grow by 32768 bytes.
        const long target = OutputBytes() + frames * kFrameBytes + 16384;
        WaitFor([&] { return OutputBytes() >= target; }, "output");
    }

    TempDir dir_{"vo2v_sound"};
    std::string output_, tone_;
};

TEST_F(SoundTest, PlaysAtTheVolumeGivenAndReportsPlayingUntilTheSampleEnds) {
    LOADSOUND(tone_.c_str(), 3, 0);
    ASSERT_NE(SoundSlots[3].sample, nullptr);

    for (double volume : {1.0, 0.5}) {
        const double id = PLAYSOUND(3, 0, volume);
        // Ids for slot 3 are 3 × 256 plus a channel from 0 to 255, so they lie between 768 and
        // 1023.
        ASSERT_GE(id, 768);
        EXPECT_LT(id, 1024);
        // Passing -1 only reads the chunk's volume: 1.0 maps to 128 and 0.5 to 64.
        EXPECT_EQ(Mix_VolumeChunk(SoundSlots[3].sample, -1), volume == 1.0 ? 128 : 64);
        EXPECT_EQ(ISSOUNDPLAYING(id), 1.0);
        WaitFor([&] { return ISSOUNDPLAYING(id) == 0.0; }, "the end of the sample");
        // The silence between the two plays is far longer than FindSoundings' 16 frames, so they
        // count as two stretches.
        WaitForFrames(4096);  // a gap between the two
    }

    const std::vector<Sounding> played = FindSoundings(Finish());
    ASSERT_EQ(played.size(), 2u);
    // Each stretch is exactly the tone's 4410 frames, neither cut short nor padded.
    for (const Sounding& s : played) EXPECT_EQ(s.frames, size_t(kRate / 10));
    EXPECT_EQ(played[0].peak, kToneAmplitude);
    EXPECT_NEAR(played[0].rms, kToneAmplitude / std::sqrt(2.0), kToneAmplitude * 0.002);
    // Half the volume halves the RMS, and 20·log10(2) is about 6.02 dB.
    EXPECT_NEAR(20 * std::log10(played[0].rms / played[1].rms), 6.02, 0.05);
}

TEST_F(SoundTest, SlotNumbersVolumesAndIds) {
    const std::string longTone = dir_ / "long.wav";
    // Four seconds, so every sound in the cases below is still playing when its channel is
    // checked.
    WriteToneWav(longTone, kRate * 4, kToneAmplitude);
    for (int slot : {0, 2, 127}) LOADSOUND(longTone.c_str(), slot, 0);
    // Refused numbers touch no slot, not even the last one.
    LOADSOUND(tone_.c_str(), -1, 0);
    LOADSOUND(tone_.c_str(), 256, 0);
    for (int s = 0; s < kSoundSlotCount; ++s)
        EXPECT_EQ(SoundSlots[s].sample != nullptr, s == 0 || s == 2 || s == 127) << s;

    struct Case {
        double slot, volume;
        double base;  // the id less the channel; -1: no sound
        int chunkVolume;
        Mix_Chunk* chunk;
    };
    // The id's base is 256 times the slot actually used: 200 and 255 both land on slot 127, giving
    // 32512. Volumes above 1 give 128 and below 0 give 0.
    const Case cases[] = {
        {2.5, 1.0, 512, 128, SoundSlots[2].sample},  // the slot used, not the number given
        {200, 1.0, 32512, 128, SoundSlots[127].sample},
        {255, 2.0, 32512, 128, SoundSlots[127].sample},
        {0, -1.0, 0, 0, SoundSlots[0].sample},
        {2, 0.5, 512, 64, SoundSlots[2].sample},
        {-0.5, 1.0, 0, 128, SoundSlots[0].sample},
        {-1, 1.0, -1, 0, nullptr},
        {256, 1.0, -1, 0, nullptr},
        {1e12, 1.0, -1, 0, nullptr},
        {5, 1.0, -1, 0, nullptr},  // empty slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const double id = PLAYSOUND(c.slot, 0, c.volume);
        if (c.base < 0) {
            EXPECT_EQ(id, -1.0);
            continue;
        }
        // What is left after the base is the channel, which must lie in 0..255.
        const double channel = id - c.base;
        ASSERT_GE(channel, 0);
        ASSERT_LT(channel, 256);
        EXPECT_EQ(Mix_VolumeChunk(c.chunk, -1), c.chunkVolume);
        // The channel alone answers, whatever slot part an id carries.
        EXPECT_EQ(ISSOUNDPLAYING(id), 1.0);
        // For example channel 5 with a slot part of 77 is id 19717, and it still reports playing.
        EXPECT_EQ(ISSOUNDPLAYING(channel + 256 * 77), 1.0);
    }
    EXPECT_EQ(ISSOUNDPLAYING(-5), 0.0);
    EXPECT_EQ(ISSOUNDPLAYING(255), 0.0);
    // The long tones are still playing; they are stopped here rather than left to the teardown.
    STOPALLSOUNDS();
}

TEST_F(SoundTest, StopAllSoundsSilencesEveryChannel) {
    const std::string longTone = dir_ / "long.wav";
    const int longFrames = kRate * 4;
    WriteToneWav(longTone, longFrames, kToneAmplitude);
    LOADSOUND(longTone.c_str(), 1, 0);
    LOADSOUND(longTone.c_str(), 2, 0);
    // Holding the audio lock keeps the mixer callback from running between the two starts.
    SDL_LockAudio();  // both start in the same mixed buffer
    const double first = PLAYSOUND(1, 0, 0.5);
    const double second = PLAYSOUND(2, 0, 0.5);
    SDL_UnlockAudio();
    WaitForFrames(4096);
    // Stops once at least 4096 frames have been mixed, so the stretch is longer than that.
    STOPALLSOUNDS();
    EXPECT_EQ(ISSOUNDPLAYING(first), 0.0);
    EXPECT_EQ(ISSOUNDPLAYING(second), 0.0);
    WaitForFrames(8192);

    const std::vector<int16_t> out = Finish();
    const std::vector<Sounding> played = FindSoundings(out);
    // Both sounds start and stop together and add up to a single stretch.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_GT(played[0].frames, 4096u);
    EXPECT_LT(played[0].frames, size_t(longFrames / 2));
    EXPECT_EQ(played[0].peak, kToneAmplitude);  // two at half volume
    // At least 8192 silent frames follow the stretch, so nothing resumed after the stop.
    EXPECT_GT(out.size() / 2, played[0].start + played[0].frames + 8192);
}

TEST_F(SoundTest, MusicLoopsUntilStoppedAndKeepsPlayingThroughStopAllSounds) {
    const int musicFrames = kRate / 20;
    const std::string music = dir_ / "music.wav";
    WriteToneWav(music, musicFrames, 8000);
    SETMUSICVOLUME(0.5);
    // Setting the music volume with no music playing still takes effect: 0.5 gives 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);

    PLAYMUSIC(music.c_str());
    ASSERT_NE(CurrentMusic, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // Starting music sets the volume back to full, whatever was set before.
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    STOPALLSOUNDS();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // Four loops of 2205 frames reach the file; since that is only a lower bound, at least three
    // loops' worth of sound is expected.
    WaitForFrames(4 * musicFrames);
    STOPMUSIC();
    EXPECT_EQ(CurrentMusic, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    WaitForFrames(4096);

    size_t sounding = 0;
    int peak = 0;
    for (const Sounding& s : FindSoundings(Finish())) {
        sounding += s.frames;
        peak = std::max(peak, s.peak);
    }
    // The total sounding length is more than one 2205-frame loop, so the music kept looping.
    EXPECT_GE(sounding, size_t(3 * musicFrames));
    // A peak of 8000 means the music played at full volume, not at the 64 set earlier.
    EXPECT_EQ(peak, 8000);
}

TEST_F(SoundTest, MusicThatDoesNotLoadStopsTheOldMusic) {
    PLAYMUSIC(tone_.c_str());
    ASSERT_NE(CurrentMusic, nullptr);
    SETMUSICVOLUME(0.25);
    testing::internal::CaptureStdout();
    PLAYMUSIC((dir_ / "missing.ogg").c_str());
    const std::string printed = testing::internal::GetCapturedStdout();
    // The report starts with a "PLAYMUSIC:" line and goes on with more text ending in a newline.
    EXPECT_EQ(printed.rfind("PLAYMUSIC:\n", 0), 0u) << printed;
    EXPECT_GT(printed.size(), 12u);
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(CurrentMusic, nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    // A failed load also puts the volume back to full, just as a successful start does.
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
}

TEST_F(SoundTest, SamplesLoadThroughTheArchiveAndIgnoringCase) {
    // On disk under another case.
    LOADSOUND((dir_ / "TONE.WAV").c_str(), 4, 0);
    EXPECT_NE(SoundSlots[4].sample, nullptr);

    // Only in the archive.
    const std::string packed = dir_ / "boom.wav";
    WriteToneWav(packed, 1000, 1000);
    const std::string archive = dir_ / "sounds.bnx";
    // Packs boom.wav into an archive with the bnxpack tool, then removes the loose file so only
    // the archive can supply it.
    const std::string pack = std::string(VO2V_LAUNCH VO2V_BIN_DIR) + "/bnxpack '" + archive + "' '" + packed + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    std::remove(packed.c_str());
    CreateArchives("");
    PrimaryArchive->reset(archive.c_str());
    testing::internal::CaptureStdout();
    LOADSOUND("sfx/boom.wav", 5, 0);
    LOADSOUND("sfx/none.wav", 6, 0);
    // The messages from the two loads are captured and dropped.
    testing::internal::GetCapturedStdout();
    ReleaseArchive(SecondaryArchive);
    ReleaseArchive(PrimaryArchive);
    ASSERT_NE(SoundSlots[5].sample, nullptr);
    // 1000 frames at 4 bytes each: the sample is kept at 4000 bytes, with no conversion.
    EXPECT_EQ(SoundSlots[5].sample->alen, 1000u * kFrameBytes);
    EXPECT_EQ(SoundSlots[6].sample, nullptr);

    // A file that does not load empties the slot it replaces.
    LOADSOUND(archive.c_str(), 4, 0);
    EXPECT_EQ(SoundSlots[4].sample, nullptr);
}

TEST_F(SoundTest, ShutdownReleasesMusicSlotsAndMixer) {
    LOADSOUND(tone_.c_str(), 0, 0);
    PLAYMUSIC(tone_.c_str());
    testing::internal::CaptureStdout();
    // Shutdown's printed output is captured and discarded.
    ShutdownRuntime();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(CurrentMusic, nullptr);
    EXPECT_EQ(SoundSlots, nullptr);
    EXPECT_EQ(MixerInstance, nullptr);
    // Mix_QuerySpec returns 0 once the audio device is closed.
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    // The commands do nothing once the runtime is gone.
    LOADSOUND(tone_.c_str(), 0, 0);
    EXPECT_EQ(PLAYSOUND(0, 0, 1), -1.0);
    EXPECT_EQ(ISSOUNDPLAYING(0), 0.0);
    STOPALLSOUNDS();
}

TEST_F(SoundTest, AnOutputThatCannotOpenIsNoErrorAndOneLineSaysSo) {
    // An unknown driver, and ALSA without a configuration to find a device
    // in: ALSA fails that way on any machine, with complaints of its own.
    const std::string noAlsaConfig = dir_ / "no-such-alsa.conf";
    for (const char* driver : {"vo2v-no-such-driver", "alsa"}) {
        SCOPED_TRACE(driver);
        // Closes the fixture's mixer so that Open below opens a new one with the failing driver.
        Close();
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("ALSA_CONFIG_PATH", noAlsaConfig.c_str(), 1);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Open();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // With the prefix of every other message of the runtime.
        EXPECT_EQ(errors.rfind(std::string(program_invocation_short_name) + ": No audio output (", 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_NE(errors.find("): the program runs silently\n"), std::string::npos) << errors;
        // Only needed while the device is being opened, so it is removed before the commands below
        // run.
        unsetenv("ALSA_CONFIG_PATH");
        // The device stays closed, yet each command below returns normally, with loads leaving
        // slots empty and plays giving -1.
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
        LOADSOUND(tone_.c_str(), 0, 0);
        EXPECT_EQ(SoundSlots[0].sample, nullptr);
        EXPECT_EQ(PLAYSOUND(0, 0, 1), -1.0);
        EXPECT_EQ(ISSOUNDPLAYING(0), 0.0);
        STOPALLSOUNDS();
        testing::internal::CaptureStdout();
        PLAYMUSIC(tone_.c_str());
        testing::internal::GetCapturedStdout();
        SETMUSICVOLUME(1);
        STOPMUSIC();
    }
}

}  // namespace
