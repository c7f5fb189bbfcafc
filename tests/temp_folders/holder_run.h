// Runs of tests/temp_folder_holder and temp_folder_worker (the same program
// built as the fuzz targets are) with a TMPDIR of the test's.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

struct HolderRun {
    std::string root;    // its device root: the first line it printed
    std::string output;  // all it printed, standard error too
    int status = -1;     // as pclose gives it
};

// The command line of `program` run with TMPDIR set to `tempFiles` and the
// settings `environment` (words for env(1)), ending as `ending` says.
inline std::string HolderCommand(const std::string& tempFiles, const std::string& ending,
                                 const std::string& environment = "-u VO2V_ROOT",
                                 const std::string& program = "temp_folder_holder") {
    return "env " + environment + " TMPDIR='" + tempFiles + "' " VO2V_LAUNCH "'" VO2V_BIN_DIR "/" + program +
           "' " + ending + " 2>&1";
}

// Runs the shell command to its end.
inline HolderRun RunHolderCommand(const std::string& command) {
    HolderRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out)) run.output.append(buffer, n);
    run.status = pclose(out);
    run.root = run.output.substr(0, run.output.find('\n'));
    return run;
}

// Runs `program` (by default with no device root given) to its end.
inline HolderRun RunHolder(const std::string& tempFiles, const std::string& ending,
                           const std::string& environment = "-u VO2V_ROOT",
                           const std::string& program = "temp_folder_holder") {
    return RunHolderCommand(HolderCommand(tempFiles, ending, environment, program));
}

// `program` started with the ending "stdin" and running until the object
// goes: its root is read once it has started.
class LiveHolder {
public:
    LiveHolder(const std::string& tempFiles, const std::string& environment, const std::string& program) {
        int input[2], output[2];
        if (pipe2(input, O_CLOEXEC) != 0) return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        const std::string command = HolderCommand(tempFiles, "stdin", environment, program);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            close(input[0]);
            close(input[1]);
            close(output[0]);
            close(output[1]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = fdopen(output[0], "r");
        char line[4096];
        if (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) root_ = line;
        if (!root_.empty() && root_.back() == '\n') root_.pop_back();
    }
    ~LiveHolder() { end(); }
    LiveHolder(const LiveHolder&) = delete;
    LiveHolder& operator=(const LiveHolder&) = delete;

    const std::string& root() const { return root_; }
    // Whether it still runs.
    bool running() {
        if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }
    // Ends it through its standard input; its exit status, as waitpid gives it.
    int end() {
        if (input_ >= 0) close(input_);
        input_ = -1;
        if (output_ != nullptr) std::fclose(output_);
        output_ = nullptr;
        if (pid_ > 0 && waitpid(pid_, &status_, 0) == pid_) pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
    std::string root_;
    int status_ = -1;
};
