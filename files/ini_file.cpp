/*
 * Keeps one INI file in memory for the BASIC commands. load parses lines into sections of keys,
 * INIWRITE changes the model and sets dirty, and flush writes the whole model back through
 * WholeFileOutput. CurrentIniFile is the shared state, and OPENINI flushes its pending changes
 * before loading another file. Changes also reach disk at process exit and at a hand-over, through
 * handlers that a static object registers. Section and key names are matched ignoring case, and
 * lookups that find nothing yield "NO_DATA".
 */
#include "files/ini_file.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/hand_over_flush.h"
#include "files/bundle_archive.h"
#include "files/file_channel.h"
#include "files/whole_file_output.h"

// Shared by OPENINI, INIREAD_S, INIWRITE and both exit handlers.
IniFile CurrentIniFile;

namespace {

// Before the process is replaced the changes go to disk once; should the
// hand-over fail, the exit (from another working directory) has none left.
void FlushAtHandOver() {
    CurrentIniFile.flush();
    CurrentIniFile.dirty = 0;
}

void FlushAndReleaseAtExit() {
    CurrentIniFile.flush();
    // Clearing the sections and the name releases the model's memory; an empty fileName also makes
    // any later flush return at once.
    CurrentIniFile.sections.clear();
    CurrentIniFile.fileName = DynString();
}

// Registered after CurrentIniFile is built, so it runs before its destructor.
struct IniFileAtExit {
    IniFileAtExit() {
        atexit(FlushAndReleaseAtExit);
        AddHandOverFlush(FlushAtHandOver);
    }
} RegisterIniFileAtExit;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The section name of a header line (after its '['); may be empty.
DynString HeaderName(const char* p) {
    // Stops at the first blank or '=', then drops a ']' just before that point: "[ Main ]",
    // "[Main]" and "[Main] x" all give "Main".
    p = SkipBlanks(p);
    const char* end = p;
    while (*end && !IsBlank(*end) && *end != '=') ++end;
    if (end > p && end[-1] == ']') --end;
    DynString name;
    char* text = name.buffer(uint32_t(end - p));
    // The copy happens only when the buffer has room for the text and its NUL.
    if (name.capacity > uint32_t(end - p)) {
        memcpy(text, p, size_t(end - p));
        text[end - p] = '\0';
    }
    name.recountLength();
    return name;
}

// Takes a key line apart; false when it gives no key.
bool ParseKey(const char* p, IniKey& key) {
    // The name ends at the first blank or '=', and blanks may stand around '=': "Width = 80" gives
    // "Width" and "80", while "Width =" (no value) or "Width 80" (no '=') gives no key.
    const char* end = p;
    while (*end && !IsBlank(*end) && *end != '=') ++end;
    const char* after = SkipBlanks(end);
    if (*after != '=') return false;
    const char* value = SkipBlanks(after + 1);
    if (*value == '\0') return false;
    const std::size_t nameLength = size_t(end - p);
    char* name = key.name.buffer(uint32_t(nameLength));
    // As in HeaderName, a buffer without room for the NUL rejects the line.
    if (key.name.capacity <= nameLength) return false;
    memcpy(name, p, nameLength);
    name[nameLength] = '\0';
    key.name.recountLength();
    key.value = value;
    key.value.trimTrailingControl();
    return true;
}

// The index of the first key of that name ignoring case, or -1.
int FindKey(const IniSection& section, const char* name) {
    for (int k = 0; k < section.keys.count; ++k)
        if (strcasecmp(section.keys.data[k].name.cStr(), name) == 0) return k;
    return -1;
}

}  // namespace

IniSection* IniFile::findSection(const char* name) {
    for (int k = 0; k < sections.count; ++k)
        if (strcasecmp(sections.data[k].name.cStr(), name) == 0) return &sections.data[k];
    return nullptr;
}

void IniFile::load(DynString name) {
    // The model is cleared and the name kept before the open, so a file that cannot be opened
    // leaves an empty model that still flushes under `name`.
    dirty = 0;
    fileName = DynString();
    sections.clear();
    sections.step = 16;
    sections.initial = 8;
    fileName = name;

    char path[BundleArchive::kPathSize];
    // The archive maps the name to a path; without an archive, or when it cannot map it, the name
    // itself is the path.
    if (!PrimaryArchive || !PrimaryArchive->resolve(name.cStr(), path, sizeof path))
        snprintf(path, sizeof path, "%s", name.cStr());
    FileChannel reader;
    if (!reader.openRead(path)) return;

    IniSection working;
    working.keys.step = 32;
    working.keys.initial = 32;
    // A section is kept only when it has at least one key, so a header with no keys is dropped,
    // and keys before any header go into a section with an empty name. Only the key count is
    // reset, so a later header with an empty name leaves the previous name in place.
    auto keepWorking = [&] {
        if (working.keys.count == 0) return;
        sections.append(working);
        working.keys.count = 0;
    };
    char line[kLineLength + 1];
    while (reader.readLine(line) != LineStatus::EndOfFile) {
        const char* p = SkipBlanks(line);
        // Blank lines and lines starting with ';' are skipped; other lines that give no key are
        // ignored.
        if (*p == '\0' || *p == ';') continue;
        if (*p == '[') {
            keepWorking();
            DynString header = HeaderName(p + 1);
            if (header.getLength() > 0) working.name = header;
            continue;
        }
        IniKey key;
        if (!ParseKey(p, key)) continue;
        // When reserve cannot make room, reading stops; the keys read so far are still kept by the
        // keepWorking after the loop.
        working.keys.reserve(working.keys.count + 1);
        if (working.keys.count >= working.keys.capacity) break;
        working.keys.data[working.keys.count++] = key;
    }
    keepWorking();
    reader.close();
}

void IniFile::flush() {
    if (!dirty || fileName.getLength() == 0) return;
    // Each text is written up to its first NUL.
    std::string text;
    for (int s = 0; s < sections.count; ++s) {
        const IniSection& section = sections.data[s];
        // Each section becomes "[name]\r\n" followed by "key=value\r\n" lines; a section with no
        // keys is written as a bare header.
        text.append("[").append(section.name.cStr()).append("]\r\n");
        for (int k = 0; k < section.keys.count; ++k) {
            const IniKey& key = section.keys.data[k];
            text.append(key.name.cStr()).append("=").append(key.value.cStr()).append("\r\n");
        }
    }
    WholeFileOutput file(fileName.cStr());
    file.write(text.data(), text.size());
    file.finish();
}

void OPENINI(const DynString& file) {
    // The flush must come first, because load clears dirty and the sections.
    if (CurrentIniFile.dirty) CurrentIniFile.flush();
    CurrentIniFile.load(file);
}

DynString IniFile::getValue(const DynString& section, const DynString& key) {
    const IniSection* found = findSection(section.cStr());
    if (!found) return DynString("NO_DATA");
    const int k = FindKey(*found, key.cStr());
    return k < 0 ? DynString("NO_DATA") : found->keys.data[k].value;
}

DynString INIREAD_S(const DynString& section, const DynString& key) {
    return CurrentIniFile.getValue(section, key);
}

void INIWRITE(const DynString& section, const DynString& key, const DynString& value) {
    IniFile& ini = CurrentIniFile;
    IniSection* found = ini.findSection(section.cStr());
    // The section's index is the pointer's distance from the start of the array.
    if (key.getLength() == 0) {
        if (!found) return;
        ini.sections.removeAt(int(found - ini.sections.data));
        ini.dirty = 1;
        return;
    }
    // A missing section is appended and then looked up again to get a pointer into the array; if
    // it still cannot be found, nothing changes.
    if (!found) {
        IniSection added;
        added.name = section;
        ini.sections.append(added);
        found = ini.findSection(section.cStr());
        if (!found) return;
    }
    // dirty is set even for a new key with an empty value, which is appended as it is and which
    // ParseKey drops when the file is read again.
    ini.dirty = 1;
    const int k = FindKey(*found, key.cStr());
    if (k >= 0 && value.getLength() > 0) {
        found->keys.data[k].value = value;
    } else if (k >= 0) {
        found->keys.removeAt(k);
    } else {
        IniKey entry;
        entry.name = key;
        entry.value = value;
        found->keys.append(entry);
    }
}
