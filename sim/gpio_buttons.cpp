/*
 * GpioButtons holds one button word: StickBit picks a direction bit from a 3 x 3 table, and Read
 * copies the word's bytes out.
 */
#include "sim/gpio_buttons.h"

#include <cstring>

namespace sim {

uint32_t GpioButtons::StickBit(int horizontal, int vertical) {
    static constexpr uint32_t kStick[3][3] = {
        {kUpLeft, kUp, kUpRight},
        {kLeft, 0, kRight},
        {kDownLeft, kDown, kDownRight},
    };
    // Row is vertical + 1 and column horizontal + 1, e.g. (1, -1) gives row 0, column 2, kUpRight.
    return kStick[vertical + 1][horizontal + 1];
}

ssize_t GpioButtons::Read(void* buffer, size_t count) const {
    // At most 4 bytes, in host byte order; a count of 0 copies nothing and returns 0.
    size_t n = count < sizeof word_ ? count : sizeof word_;
    std::memcpy(buffer, &word_, n);
    return static_cast<ssize_t>(n);
}

}  // namespace sim
