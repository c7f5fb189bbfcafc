/*
 * Parses script text line by line: it strips comments, skips blank lines, has ParseLine read the
 * time and command, and checks that times never go back. During the run, NextDue hands out each
 * command once, when device time since the start reaches its time.
 */
#include "sim/input_script.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace sim {

namespace {

// In the order of the button word's bits.
const char* const kButtonNames[] = {"UP",    "UPLEFT", "LEFT", "DOWNLEFT", "DOWN", "DOWNRIGHT",
                                    "RIGHT", "UPRIGHT", "START", "SELECT",  "L",    "R",
                                    "A",     "B",      "X",    "Y",        "VOLUP", "VOLDOWN",
                                    "CLICK"};

// The whole word must be a base-10 number, so "12ms" is rejected. On overflow strtoll returns
// LLONG_MAX, which then fails the max check.
bool ParseNumber(const std::string& word, long long min, long long max, long long* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    long long v = std::strtoll(word.c_str(), &end, 10);
    if (*end != '\0' || v < min || v > max) return false;
    *value = v;
    return true;
}

// Names and commands compare without regard to case.
bool Is(const std::string& word, const char* name) { return strcasecmp(word.c_str(), name) == 0; }

// One line without its comment; false with a message when it is bad.
bool ParseLine(const std::string& line, ScriptCommand* command, std::string* error) {
    // A line holding only a time leaves name empty, which leads to the message at the end.
    std::istringstream in(line);
    std::string time, name;
    in >> time >> name;
    long long ms = 0;
    // The 2^40 ms limit keeps timeMs * 1000 in NextDue well inside uint64_t.
    if (!ParseNumber(time, 0, 1LL << 40, &ms)) {
        *error = "a time in milliseconds must come first";
        return false;
    }
    command->timeMs = static_cast<uint64_t>(ms);
    std::vector<std::string> args;
    for (std::string word; in >> word;) args.push_back(word);

    if (Is(name, "hold")) {
        command->kind = ScriptCommand::Kind::Hold;
        for (const std::string& arg : args) {
            // The index of the name is the bit number: "b" is at index 13, giving 1u << 13. A hold
            // with no names leaves buttons 0, and repeated names set the same bit again.
            size_t bit = 0;
            while (bit < std::size(kButtonNames) && !Is(arg, kButtonNames[bit])) ++bit;
            if (bit == std::size(kButtonNames)) {
                *error = "unknown button " + arg;
                return false;
            }
            command->buttons |= 1u << bit;
        }
        return true;
    }
    if (Is(name, "touch")) {
        long long x = 0, y = 0;
        // Points off the screen are accepted within ±100000.
        if (args.size() != 2 || !ParseNumber(args[0], -100000, 100000, &x) ||
            !ParseNumber(args[1], -100000, 100000, &y)) {
            *error = "touch takes a screen pixel: touch X Y";
            return false;
        }
        command->kind = ScriptCommand::Kind::Touch;
        command->x = static_cast<int>(x);
        command->y = static_cast<int>(y);
        return true;
    }
    // Untouch and exit share the check that nothing follows.
    if (Is(name, "untouch") || Is(name, "exit")) {
        const bool exit = Is(name, "exit");
        if (!args.empty()) {
            *error = exit ? "exit takes nothing: exit" : "untouch takes nothing: untouch";
            return false;
        }
        command->kind = exit ? ScriptCommand::Kind::Exit : ScriptCommand::Kind::Untouch;
        return true;
    }
    if (Is(name, "capture")) {
        if (args.size() != 1) {
            *error = "capture takes a file name: capture FILE";
            return false;
        }
        command->kind = ScriptCommand::Kind::Capture;
        // The path is one word, so it cannot hold spaces.
        command->path = args[0];
        return true;
    }
    *error = name.empty() ? "a command must follow the time" : "bad command: " + name;
    return false;
}

}  // namespace

bool InputScript::Parse(const std::string& text, InputScript* script, std::string* error) {
    InputScript result;
    std::istringstream in(text);
    std::string line;
    // Every line is numbered, including blank and comment lines, so messages match the text.
    for (int number = 1; std::getline(in, line); ++number) {
        // A '#' anywhere ends the line, even inside a capture file name.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptCommand command;
        std::string message;
        if (!ParseLine(line, &command, &message)) {
            *error = "line " + std::to_string(number) + ": " + message;
            return false;
        }
        // Equal times are allowed, and such commands run in file order.
        if (!result.commands_.empty() && command.timeMs < result.commands_.back().timeMs) {
            *error = "line " + std::to_string(number) + ": times must not go back";
            return false;
        }
        result.commands_.push_back(command);
    }
    *script = std::move(result);
    return true;
}

const ScriptCommand* InputScript::NextDue(uint64_t deviceMicros) {
    if (next_ == commands_.size()) return nullptr;
    const ScriptCommand& command = commands_[next_];
    // A time before the start gives null. With a start of 5,000,000 µs, a 1000 ms command is due
    // from 6,000,000 µs. The pointer returned refers into commands_ and stays valid while the
    // script lives.
    if (deviceMicros < start_ || deviceMicros - start_ < command.timeMs * 1000) return nullptr;
    ++next_;
    return &command;
}

}  // namespace sim
