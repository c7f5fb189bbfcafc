// INI files: read, queried, changed, written back, and read and written
// twice more. A file the runtime wrote from a file it wrote must come out the
// same. (The first write may differ from the second: a key whose value is
// only control characters is read with an empty value, written as "key=",
// and a key line without a value is not read.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/ini_file.h"
#include "fuzz/support/file_bytes.h"
#include "fuzz/support/program_end_trap.h"
#include "fuzz/support/scratch_files.h"

namespace {

// Reads the file, changes one key and writes the model back; the bytes
// written.
std::string ReadChangeWrite(const char* name) {
    OPENINI(name);
    INIREAD_S("main", "name");
    INIREAD_S("", "");
    INIWRITE("fuzz", "key", "value");
    INIWRITE("main", "gone", "");
    CurrentIniFile.flush();
    return FileBytes(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchFolder();
    CurrentIniFile.dirty = 0;
    OPENINI("");
    WriteScratchFile("in.ini", data, size);
    RunUntilProgramEnds([] {
        ReadChangeWrite("in.ini");
        const std::string second = ReadChangeWrite("in.ini");
        const std::string third = ReadChangeWrite("in.ini");
        if (second != third) std::abort();  // writing back changed what was read
    });
    CurrentIniFile.dirty = 0;
    return 0;
}
