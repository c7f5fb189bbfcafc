// "/dev/GPIO": every read returns the current 32-bit button word (bit set =
// pressed). It is a level, never an event queue: a read never blocks, never
// ends the file and never reports "would block".
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace sim {

class GpioButtons {
public:
    // Button word bits.
    enum : uint32_t {
        kUp = 1u << 0, kUpLeft = 1u << 1, kLeft = 1u << 2, kDownLeft = 1u << 3,
        kDown = 1u << 4, kDownRight = 1u << 5, kRight = 1u << 6, kUpRight = 1u << 7,
        kStart = 1u << 8, kSelect = 1u << 9, kL = 1u << 10, kR = 1u << 11,
        kA = 1u << 12, kB = 1u << 13, kX = 1u << 14, kY = 1u << 15,
        kVolumeUp = 1u << 16, kVolumeDown = 1u << 17, kClick = 1u << 18,
    };

    // The one stick bit of a direction: horizontal and vertical are -1, 0 or
    // 1 (left/up, centre, right/down); the centre has none.
    static uint32_t StickBit(int horizontal, int vertical);

    uint32_t Word() const { return word_; }
    void SetWord(uint32_t word) { word_ = word; }

    // read(2) of the device: the word's first min(count, 4) bytes.
    ssize_t Read(void* buffer, size_t count) const;

private:
    uint32_t word_ = 0;
};

}  // namespace sim
