// The resource archive: lookups of a few names (one the fuzzer can find by
// itself) in any bytes, each found entry unpacked and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "files/bundle_archive.h"
#include "fuzz/support/scratch_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    WriteScratchFile("pack.bnx", data, size);
    BundleArchive archive;
    for (const char* name : {"7k_tiles.png", "sub/fa_giallo.png", "A", ""}) {
        archive.reset("pack.bnx");
        char path[512];
        if (archive.resolve(name, path, sizeof path) != 1) continue;
        if (FILE* unpacked = std::fopen(path, "rb")) {
            while (std::fgetc(unpacked) != EOF) {
            }
            std::fclose(unpacked);
        }
    }
    archive.reset(nullptr);
    return 0;
}
