// The ISAAC random generator (32-bit words, 256-word state) with the
// runtime's own seeding from one 32-bit number.
#pragma once

#include <cstdint>

struct IsaacState {
    int32_t count = 0;
    uint32_t results[256] = {};
    uint32_t memory[256] = {};
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

extern IsaacState Isaac;

void IsaacSeed(int32_t seed);
// ISAAC's initialisation mix of eight working words.
void IsaacMix(uint32_t w[8]);
// Runs one batch of 256 results and returns the first.
uint32_t IsaacGenerate();
