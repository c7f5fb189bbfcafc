/*
 * Parses the seven calibration numbers, maps raw panel values to pixels the way the program does,
 * and inverts that mapping with a short search. CalibrationFile re-reads and re-parses the file
 * only when its time-and-size stamp changes, and falls back to the defaults when the file is gone.
 */
#include "sim/touch_calibration.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {

TouchCalibration TouchCalibration::Parse(const std::string& text) {
    TouchCalibration cal;
    // Only the first 200 characters count, which matches what Current reads from the file.
    std::string limited = text.substr(0, 200);
    size_t i = 0;
    for (size_t pos = 0; pos < limited.size() && i < cal.c.size();) {
        size_t start = limited.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        size_t end = limited.find_first_of(" \t", start);
        if (end == std::string::npos) end = limited.size();
        // atoi gives 0 for a non-numeric piece and stops at the first non-digit, so "12x" gives
        // 12; any pieces after the seventh are never read.
        cal.c[i++] = std::atoi(limited.substr(start, end - start).c_str());
        pos = end;
    }
    return cal;
}

int32_t TouchCalibration::Apply(int32_t offset, int32_t factor, int32_t raw) const {
    int64_t v = static_cast<int64_t>(offset) + static_cast<int64_t>(factor) * raw;
    // With c6 = 65536 the sum is shifted, which floors: offset -1501397, factor 6203 and raw 300
    // give 359503 >> 16 = 5.
    if (c[6] == 65536) return static_cast<int32_t>(v >> 16);
    // A zero divisor gives pixel 0 instead of dividing.
    if (c[6] == 0) return 0;
    return static_cast<int32_t>(v / c[6]);
}

uint16_t TouchCalibration::Invert(int32_t offset, int32_t factor, int32_t pixel) const {
    if (factor == 0 || c[6] == 0) return 0;
    // The raw value at the middle of the pixel, then the nearest one around it
    // that gives the pixel exactly (rounding may put the middle one off).
    // A shift floors, a division truncates toward zero (pixel 0 then spans
    // from -1 to 1 and negative pixels reach down instead of up).
    double inside = c[6] == 65536 ? pixel + 0.5 : pixel > 0 ? pixel + 0.5 : pixel < 0 ? pixel - 0.5 : 0;
    double middle = (inside * c[6] - offset) / factor;
    long centre = std::lround(middle);
    long best = -1, bestError = 0;
    // Tries up to three raw steps on each side of the rounded guess and keeps the first candidate
    // with the smallest error; at step 0 the centre is tried twice.
    for (long step = 0; step <= 3; ++step) {
        for (long raw : {centre - step, centre + step}) {
            if (raw < 0 || raw > 65535) continue;
            long error = std::labs(Apply(offset, factor, static_cast<int32_t>(raw)) - long{pixel});
            if (best < 0 || error < bestError) {
                best = raw;
                bestError = error;
            }
        }
    }
    if (best < 0) best = middle < 0 ? 0 : 65535;
    return static_cast<uint16_t>(best);
}

const TouchCalibration& CalibrationFile::Current() {
    struct stat st;
    if (stat(path_.c_str(), &st) != 0) {
        if (stamp_ != -1) calibration_ = TouchCalibration();
        stamp_ = -1;
        return calibration_;
    }
    // Seconds, nanoseconds and size are folded together, so a rewrite within the same second still
    // changes the stamp.
    int64_t stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000007 + st.st_mtim.tv_nsec +
                    st.st_size;
    if (stamp == stamp_) return calibration_;
    stamp_ = stamp;
    std::string text;
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
        char buffer[200];
        size_t n = std::fread(buffer, 1, sizeof buffer, f);
        std::fclose(f);
        text.assign(buffer, n);
    }
    calibration_ = TouchCalibration::Parse(text);
    return calibration_;
}

}  // namespace sim
