/*
 * Finds functions in shared libraries through the global table Libraries. lookup lowers the ASCII
 * capitals of the library name, compares it with each entry of `names` and asks dlsym in the
 * handle at the same index. release closes the handles and empties both arrays, and a static
 * object registers it with atexit after the table is built.
 */
#include "core/library_table.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/debug_output.h"

LibraryTable Libraries;

namespace {

void ReleaseLibrariesAtExit() { Libraries.release(); }

// Registered after the table is built, so it runs before its destructor.
struct LibrariesAtExit {
    LibrariesAtExit() { atexit(ReleaseLibrariesAtExit); }
} RegisterLibrariesAtExit;

}  // namespace

void LibraryTable::lookup(const DynString& library, const DynString& symbol, void*& address) {
    address = nullptr;
    DynString lower(library);
    for (uint32_t k = 0; k < lower.getLength(); ++k) {
        const char c = lower.cStr()[k];
        if (c >= 'A' && c <= 'Z') lower.setChar(int(k), c - 'A' + 'a');
    }
    for (int k = 0; k < names.count; ++k) {
        const DynString& name = names.data[k];
        if (name.getLength() != lower.getLength() ||
            memcmp(name.cStr(), lower.cStr(), lower.getLength()) != 0)
            continue;
        // A matching name with a null handle ends the search as a failure. A usable handle returns
        // whatever dlsym gives, without the message.
        if (handles.data[k]) {
            address = dlsym(handles.data[k], symbol.cStr());
            return;
        }
        break;
    }
    if (DebugOutput != 0) printf("Failed to load: %s", lower.cStr());
}

void LibraryTable::release() {
    for (int k = 0; k < handles.count; ++k)
        if (handles.data[k]) dlclose(handles.data[k]);
    handles.clear();
    names.clear();
}
