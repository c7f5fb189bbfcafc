#include "sim/gpio_buttons.h"

#include <cstring>

namespace sim {

ssize_t GpioButtons::Read(void* buffer, size_t count) const {
    size_t n = count < sizeof word_ ? count : sizeof word_;
    std::memcpy(buffer, &word_, n);
    return static_cast<ssize_t>(n);
}

}  // namespace sim
