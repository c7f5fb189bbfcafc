/*
 * Holds the random generator's state handling, all on the single global Isaac state. IsaacSeed
 * fills the 256-word memory from the seed and primes it. IsaacGenerate runs one full pass that
 * produces 256 result words.
 */
#include "core/isaac_random.h"

IsaacState Isaac;

void IsaacMix(uint32_t w[8]) {
    w[0] ^= w[1] << 11; w[3] += w[0]; w[1] += w[2];
    w[1] ^= w[2] >> 2;  w[4] += w[1]; w[2] += w[3];
    w[2] ^= w[3] << 8;  w[5] += w[2]; w[3] += w[4];
    w[3] ^= w[4] >> 16; w[6] += w[3]; w[4] += w[5];
    w[4] ^= w[5] << 10; w[7] += w[4]; w[5] += w[6];
    w[5] ^= w[6] >> 4;  w[0] += w[5]; w[6] += w[7];
    w[6] ^= w[7] << 8;  w[1] += w[6]; w[7] += w[0];
    w[7] ^= w[0] >> 9;  w[2] += w[7]; w[0] += w[1];
}

namespace {

// Adds eight words of `source` to the working words, mixes, and stores
// them as the memory block at `block`.
void MixInto(uint32_t w[8], const uint32_t* source, int block) {
    for (int k = 0; k < 8; ++k) w[k] += source[block + k];
    IsaacMix(w);
    for (int k = 0; k < 8; ++k) Isaac.memory[block + k] = w[k];
}

}  // namespace

uint32_t IsaacGenerate() {
    IsaacState& s = Isaac;
    s.c += 1;
    s.b += s.c;
    for (int i = 0; i < 256; ++i) {
        // The shift changes with i. Example: i = 5 gives 5 % 4 = 1, so a ^= a >> 6, and
        // memory[133] is then added.
        switch (i % 4) {
            case 0: s.a ^= s.a << 13; break;
            case 1: s.a ^= s.a >> 6; break;
            case 2: s.a ^= s.a << 2; break;
            default: s.a ^= s.a >> 16; break;
        }
        s.a += s.memory[(i + 128) % 256];
        const uint32_t x = s.memory[i];
        const uint32_t y = s.memory[(x >> 2) % 256] + s.a + s.b;
        s.memory[i] = y;
        s.b = s.memory[(y >> 10) % 256] + x;
        s.results[i] = s.b;
    }
    return s.results[0];
}

void IsaacSeed(int32_t seed) {
    IsaacState& s = Isaac;
    s.a = s.b = s.c = 0;
    uint32_t w[8];
    for (uint32_t& word : w) word = 0x9e3779b9u;

    for (int block = 0; block < 256; block += 8) {
        // The seed is added again before each block's mix, so every block of memory depends on it.
        w[0] += static_cast<uint32_t>(seed);
        IsaacMix(w);
        for (int k = 0; k < 8; ++k) s.memory[block + k] = w[k];
    }
    for (int round = 0; round < 4; ++round) IsaacMix(w);
    // Two passes follow: first the words of results, then the words of memory just filled, are
    // folded into the working words.
    for (int block = 0; block < 256; block += 8) MixInto(w, s.results, block);
    for (int block = 0; block < 256; block += 8) MixInto(w, s.memory, block);

    IsaacGenerate();
    s.count = 256;
}
