// Runs the simulator's probe program (tests/sim_probe) in a child process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/process_temp_folders.h"

struct ProbeRun {
    int exitCode = -1;   // -1 when the child did not exit normally
    std::string output;  // standard output, with standard error unless kept apart
    std::string errors;  // standard error when kept apart
};

// `environment` is a list of NAME=value words for env(1) (it may start with
// "-u NAME" to drop one); `folder`, when given, is the working folder. With
// `errorsApart` standard error goes to `errors` instead of `output`.
inline ProbeRun RunProbe(const std::string& environment, const std::string& arguments,
                         const std::string& folder = "", bool errorsApart = false) {
    std::string errorsPath = ProcessTempFolder() + "/probe_errors_XXXXXX";
    char* errorsFile = errorsPath.data();
    if (errorsApart) {
        int fd = mkstemp(errorsFile);
        if (fd >= 0) close(fd);
    }
    std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") + "env " +
                          environment + " " VO2V_LAUNCH "'" VO2V_BIN_DIR "/sim_script_probe' " + arguments +
                          (errorsApart ? std::string(" 2>'") + errorsFile + "'" : " 2>&1");
    ProbeRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, out)) run.output.append(buffer, n);
    int status = pclose(out);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (errorsApart) {
        std::ifstream in(errorsFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        std::remove(errorsFile);
    }
    return run;
}
