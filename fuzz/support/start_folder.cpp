// The folder a fuzz target starts in is where the paths on its command line
// lead, the relative ones too: its inputs and corpus folders, which libFuzzer
// reads and writes between inputs, and the findings, which it writes while
// an input runs (a crash, a timeout, memory run out). Each input runs in the
// scratch folder (fuzz/support/scratch_files.h), so:
// - linked with --wrap for LLVMFuzzerTestOneInput, every input's run comes
//   here and the target goes back to the start folder after it;
// - before libFuzzer reads its options, a relative -artifact_prefix or
//   -exact_artifact_path is taken from the start folder, and where no
//   -artifact_prefix is given, or an empty one (libFuzzer's "the current
//   folder"), the findings go to the start folder, as libFuzzer's default
//   has it.
// Linked into each target as an object of its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const int kStartFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);

std::string StartFolderPath() {
    char here[4096];
    return getcwd(here, sizeof here) != nullptr ? here : ".";
}

// `argument` as given, or with its value taken from the start folder when it
// is the option `name` with a relative path (or, where `emptyIsHere`, with
// an empty one).
std::string WithAbsolutePath(const std::string& argument, const std::string& name, bool emptyIsHere) {
    const std::string option = "-" + name + "=";
    if (argument.compare(0, option.size(), option) != 0) return argument;
    const std::string value = argument.substr(option.size());
    if ((value.empty() && !emptyIsHere) || (!value.empty() && value[0] == '/')) return argument;
    return option + StartFolderPath() + "/" + value;
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = __real_LLVMFuzzerTestOneInput(data, size);
    if (kStartFolder >= 0 && fchdir(kStartFolder) != 0) {
        std::perror("cannot go back to the start folder");
        std::abort();
    }
    return result;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Kept for the life of the process, as libFuzzer keeps the pointers.
    static std::vector<char*>& arguments = *new std::vector<char*>;
    bool prefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0) {
            prefixGiven = prefixGiven || argument.compare(0, 17, "-artifact_prefix=") == 0;
            // An empty exact path is libFuzzer's "none given": it stays.
            argument = WithAbsolutePath(WithAbsolutePath(argument, "artifact_prefix", true), "exact_artifact_path", false);
        }
        arguments.push_back(strdup(argument.c_str()));
    }
    if (!prefixGiven) arguments.push_back(strdup(("-artifact_prefix=" + StartFolderPath() + "/").c_str()));
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
    return 0;
}
