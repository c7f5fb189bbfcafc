#include "fuzz/support/scratch_files.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/bundle_archive.h"

namespace {

std::string ScratchFolder;

void RemoveScratchFolder() {
    if (ScratchFolder.empty()) return;
    // Out of the folder first: what runs after it (another folder's removal)
    // must not start in a folder that is gone.
    if (chdir("/") != 0) std::perror("chdir");
    const std::string command = "rm -rf '" + ScratchFolder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", ScratchFolder.c_str());
}

}  // namespace

void EnterScratchFolder() {
    if (ScratchFolder.empty()) {
        char pattern[] = "/tmp/vo2v_fuzz_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        ScratchFolder = pattern;
        std::atexit(RemoveScratchFolder);
        // Loaders look names up through the archives; files on disk come
        // first, and the archive itself is not there.
        CreateArchives("no_archive.bnx");
    }
    if (chdir(ScratchFolder.c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
}

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
    return ScratchFolder + "/" + name;
}

std::string WriteScratchFile(const char* name, const std::string& text) {
    return WriteScratchFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
