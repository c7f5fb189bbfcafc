// In a fuzz target the program's ending (an error raised by a reader, or
// END) must not end the process: the link wraps EndProgram so that it throws
// ProgramEnded instead, and the target runs each input's work through
// RunUntilProgramEnds.
#pragma once

struct ProgramEnded {};

// Runs `work`; false when it ended the program.
template <class Work>
bool RunUntilProgramEnds(Work&& work) {
    try {
        work();
        return true;
    } catch (const ProgramEnded&) {
        return false;
    }
}
