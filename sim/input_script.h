// An input script: a run's buttons, pen and captures by device time. One
// command a line, lines in time order, '#' starts a comment:
//
//   1000 hold B            from 1000 ms on exactly B is held
//   1100 hold              nothing held
//   2000 hold RIGHT B      several buttons (named bits, not combined)
//   2100 touch 160 120     pen down at screen pixel 160,120
//   2200 untouch           pen up
//   5000 capture shot.png  the frame shown at that moment, as PNG
//   9000 exit              end the process through exit(0)
//
// Button names: UP UPLEFT LEFT DOWNLEFT DOWN DOWNRIGHT RIGHT UPRIGHT START
// SELECT L R A B X Y VOLUP VOLDOWN CLICK. Names and commands ignore case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ScriptCommand {
    enum class Kind { Hold, Touch, Untouch, Capture, Exit };
    uint64_t timeMs = 0;
    Kind kind = Kind::Hold;
    uint32_t buttons = 0;  // Hold
    int x = 0, y = 0;      // Touch
    std::string path;      // Capture
};

class InputScript {
public:
    // Parses a script; false with a message naming the line when it is bad.
    static bool Parse(const std::string& text, InputScript* script, std::string* error);

    // The next command due at a device time (milliseconds since `start`),
    // or null; each command comes once, in order.
    const ScriptCommand* NextDue(uint64_t deviceMicros);

    // Times count from this device time (microseconds).
    void SetStart(uint64_t deviceMicros) { start_ = deviceMicros; }
    bool Finished() const { return next_ == commands_.size(); }

private:
    std::vector<ScriptCommand> commands_;
    size_t next_ = 0;
    uint64_t start_ = 0;
};

}  // namespace sim
