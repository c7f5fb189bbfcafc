// INI files held in memory: sections of keys, read from a file (on disk or
// unpacked from the resource archive), changed in memory, and written back
// to the file they were asked for by name.
#pragma once

#include <cstdint>

#include "core/dyn_string.h"
#include "core/grow_array.h"

struct IniKey {
    DynString name;
    DynString value;
};

struct IniSection {
    DynString name;
    // Room for 32 keys first: every section a file names gets its own key
    // list, and a first room of 512 keys (16 KB) for each section line of a
    // few bytes would let a small file take far more memory than it holds.
    GrowArray<IniKey> keys{128, 32};
};

class IniFile {
public:
    GrowArray<IniSection> sections{128, 512};
    DynString fileName;
    uint8_t dirty = 0;

    // Replaces the model with the file's sections and keys. A file that is
    // not on disk is read from the archive; changes are still written back
    // under `name`.
    void load(DynString name);
    // Writes the model to `fileName` when it has changes, in place of the old
    // file once it is whole; `dirty` stays set.
    void flush();
    // The first section of that name (ignoring case), or null.
    IniSection* findSection(const char* name);
    // The value of a key of a section (both ignoring case), or "NO_DATA".
    DynString getValue(const DynString& section, const DynString& key);
};

// The INI file of the BASIC commands.
extern IniFile CurrentIniFile;

// Writes the pending changes of the current file, then reads file$.
void OPENINI(const DynString& file);
// The value of the key in the section, or "NO_DATA".
DynString INIREAD_S(const DynString& section, const DynString& key);
// Sets, adds or (with an empty value) removes a key; an empty key removes the
// whole section. Changes memory only.
void INIWRITE(const DynString& section, const DynString& key, const DynString& value);
