// The input-script parser on any text; a script it takes is then stepped
// through to its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::InputScript script;
    std::string error;
    if (!sim::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), &script, &error)) return 0;
    script.SetStart(1000);
    while (script.NextDue(UINT64_MAX) != nullptr) {
    }
    return 0;
}
