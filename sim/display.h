// The display controller's scan-out: at each refresh it latches the display
// address pair and shows the 320 x 240 RGB565 frame buffer there. The frame
// shown is kept as a copy (the presenter puts it in the window; captures and
// tests read it). An address whose frame does not lie in RAM shows black.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

class Display {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;
    static constexpr uint32_t kFrameBytes = kWidth * kHeight * 2;

    Display() : frame_(kWidth * kHeight, 0) {}

    // Runs the refreshes up to a device time with the display address the
    // registers hold; true when at least one happened.
    bool Update(uint64_t deviceTime, uint32_t displayAddress);

    uint64_t Refreshes() const { return refreshes_; }
    uint32_t LatchedAddress() const { return latched_; }
    const std::vector<uint16_t>& ShownFrame() const { return frame_; }

private:
    uint64_t refreshes_ = 0;
    uint32_t latched_ = 0;
    std::vector<uint16_t> frame_;
};

}  // namespace sim
