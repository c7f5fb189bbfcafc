// temp_folder_holder ENDING: prints its device root (VO2V_ROOT, made as the
// program started), then ends: "exit" normally, "_Exit" as libFuzzer ends
// on a finding or an interrupt, "TERM" or "KILL" by that signal, "stdin"
// normally once its standard input ends.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* root = std::getenv("VO2V_ROOT");
    std::printf("%s\n", root != nullptr ? root : "");
    std::fflush(stdout);
    const char* ending = argc > 1 ? argv[1] : "exit";
    if (std::strcmp(ending, "_Exit") == 0) _Exit(1);
    if (std::strcmp(ending, "TERM") == 0) raise(SIGTERM);
    if (std::strcmp(ending, "KILL") == 0) raise(SIGKILL);
    if (std::strcmp(ending, "stdin") == 0) {
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    return std::strcmp(ending, "exit") == 0 ? 0 : 2;
}
