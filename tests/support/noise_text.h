// Test contents that no compression makes much smaller.
#pragma once

#include <cstddef>
#include <string>

// `size` letters, the same for the same seed.
inline std::string Noise(size_t size, unsigned seed) {
    std::string text;
    for (unsigned state = seed; text.size() < size;) {
        state = state * 1103515245u + 12345u;
        text += static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}
