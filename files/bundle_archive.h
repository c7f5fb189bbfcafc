// The resource archive: a program's data files packed into one ".bnx" file.
// Every loader asks `PrimaryArchive` for the path to open: the name itself
// when the file is on disk, otherwise the archive entry of that name unpacked
// into a temporary file on the SD card.
//
// File layout (integers little-endian): entries' data, anywhere; a directory
// of entries {u8 name length, name, i32 data offset, i32 stored size} ended
// by a name length of 0; the signature "bnX" and the i32 directory offset as
// the last 7 bytes. A directory offset of 0 or more counts from the start of
// the file, a negative one (and then every data offset) from its end. Entry
// data is method 1 of BundleCodec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/dyn_string.h"

class BundleArchive {
public:
    static constexpr size_t kPathSize = 1024;

    // Resolves `name` to the path to open, into `outPath` of `outSize` bytes
    // (which may be `name`'s own buffer). Returns 1 with the path, or 0: then
    // `outPath` is emptied when the name was empty, has no entry or its entry
    // could not be unpacked, and is left as it was otherwise.
    int resolve(const char* name, char* outPath, size_t outSize = 512);
    // Switches the archive on again with a new path (cut to 1023 characters),
    // removing the last temporary file.
    void reset(const char* newPath);
    // Keeps standard error free of the archive's troubles until the next
    // reset: the start-up points the archives at the program's own folder,
    // which stands for no archive at all.
    void keepQuiet() { quiet_ = true; }

    uint8_t enabled = 1;
    char path[kPathSize] = {};
    char lastTempFile[kPathSize] = {};

private:
    void removeTempFile();
    // Says on standard error, the first time only, that the archive cannot
    // be used and why; then names the file that is therefore not found.
    void reportTrouble(const char* name, const char* trouble, const std::string& cause);
    // Names a file that is not found because the archive cannot be used.
    void reportMissing(const char* name) const;

    // What makes the archive unusable ("cannot be read", "cannot be
    // unpacked") once it has been said; empty until then and after a reset.
    const char* trouble_ = "";
    bool quiet_ = false;
};

// The archive every loader consults, and the second one USEBUNDLE names.
extern BundleArchive* PrimaryArchive;
extern BundleArchive* SecondaryArchive;

// Creates both archives, pointed at `path`.
void CreateArchives(const char* path);
// Releases an archive (its temporary file removed) and nulls the pointer.
void ReleaseArchive(BundleArchive*& archive);

// Points the primary archive at archive$ and the secondary one at second$,
// switching both on again and removing their temporary files.
void USEBUNDLE(const DynString& archive, const DynString& second);
