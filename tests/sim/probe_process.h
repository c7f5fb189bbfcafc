// Runs the simulator's probe program (tests/sim_probe) in a child process.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ProbeRun {
    int exitCode = -1;   // -1 when the child did not exit normally
    std::string output;  // standard output and error together
};

// `environment` is a list of NAME=value words for env(1) (it may start with
// "-u NAME" to drop one); `folder`, when given, is the working folder.
inline ProbeRun RunProbe(const std::string& environment, const std::string& arguments,
                         const std::string& folder = "") {
    std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") + "env " +
                          environment + " " VO2V_LAUNCH "'" VO2V_BIN_DIR "/sim_script_probe' " + arguments +
                          " 2>&1";
    ProbeRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) run.output.append(buffer, n);
    int status = pclose(out);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}
