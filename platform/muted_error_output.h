// Keeps a library's own complaints off the terminal: while an instance lives,
// whatever is written to the standard error goes nowhere.
#pragma once

class MutedErrorOutput {
public:
    MutedErrorOutput();
    ~MutedErrorOutput();
    MutedErrorOutput(const MutedErrorOutput&) = delete;
    MutedErrorOutput& operator=(const MutedErrorOutput&) = delete;

private:
    int saved_ = -1;  // the standard error's own descriptor, -1 when not muted
};
