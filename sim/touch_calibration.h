// The touch panel's calibration: seven numbers c0..c6 that turn raw panel
// values into screen pixels, read from the calibration file as the program
// reads it (at most 200 bytes, pieces split at blanks only, atoi of each).
// The panel model inverts it to make raw values from screen pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

struct TouchCalibration {
    std::array<int32_t, 7> c{{6203, 0, -1501397, 0, -4200, 16132680, 65536}};

    // From the text of a calibration file; numbers it lacks keep the defaults.
    static TouchCalibration Parse(const std::string& text);

    // Screen pixel of raw values, as the program computes it.
    int32_t ScreenX(int32_t rawX) const { return Apply(c[2], c[0], rawX); }
    int32_t ScreenY(int32_t rawY) const { return Apply(c[5], c[4], rawY); }

    // Raw values (0..65535) that give the screen pixel back; the nearest one
    // when no raw value gives it exactly.
    uint16_t RawX(int32_t x) const { return Invert(c[2], c[0], x); }
    uint16_t RawY(int32_t y) const { return Invert(c[5], c[4], y); }

private:
    int32_t Apply(int32_t offset, int32_t factor, int32_t raw) const;
    uint16_t Invert(int32_t offset, int32_t factor, int32_t pixel) const;
};

// The calibration in force: the file at `path` when it exists, re-read when
// it changes; the defaults otherwise.
class CalibrationFile {
public:
    explicit CalibrationFile(std::string path) : path_(std::move(path)) {}
    const TouchCalibration& Current();

private:
    std::string path_;
    TouchCalibration calibration_;
    int64_t stamp_ = -1;  // modification time and size of the file last read
};

}  // namespace sim
