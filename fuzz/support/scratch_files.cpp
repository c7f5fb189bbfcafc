/*
 * Makes one scratch folder per process on the first entry, together with the archives, and enters
 * it again on each call. Failing to make it, enter it or write a file aborts the process.
 */
#include "fuzz/support/scratch_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/bundle_archive.h"
#include "sim/process_temp_folders.h"

namespace {

std::string ScratchFolder;

}  // namespace

void EnterScratchFolder() {
    if (ScratchFolder.empty()) {
        ScratchFolder = MakeTempFolder("fuzz");
        if (ScratchFolder.empty()) {
            std::perror("cannot make the scratch folder");
            std::abort();
        }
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
    // The path is built from the stored folder, not the current directory, so it names the file
    // just written only when the caller is in the scratch folder.
    return ScratchFolder + "/" + name;
}

std::string WriteScratchFile(const char* name, const std::string& text) {
    return WriteScratchFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
