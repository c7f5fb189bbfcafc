// What the ending sequence prints (with VO2V_TRACE=1) once the runtime is
// shut down, for a program at a given path: its search for the executable's
// directory and, when no menu program exists there nor in the system menu
// folder, every hand-over attempt and "exit".
#pragma once

#include <string>

namespace ending {

// The search for the executable's directory and the change into it; start-up
// prints the same.
inline std::string DirectoryMessages(const std::string& program) {
    const std::string directory = program.substr(0, program.rfind('/'));
    return "get pid\nread link\nexepath via /proc/ = " + program + "\nchdir(\"" + directory + "\") = 1\n";
}

inline std::string HandOverMessages(const std::string& program) {
    return DirectoryMessages(program) +
           "vo2v: exec vo2vmenu.pge vo2vmenu.vpe\n"
           "vo2v: exec vo2vmenu.pgu vo2vmenu.vpu\n"
           "vo2v: exec vo2vmenu vo2vmenu\n"
           "chdir(\"/usr/vo2v\") = 1\n"
           "vo2v: exec vo2vmenu vo2vmenu\n"
           "exit\n";
}

}  // namespace ending
