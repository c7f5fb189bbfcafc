// The table through which compiled programs find functions in shared
// libraries by name: library handles and their lower-cased names, kept in
// step index for index.
#pragma once

#include "core/dyn_string.h"
#include "core/grow_array.h"

class LibraryTable {
public:
    GrowArray<void*> handles{128, 512};
    GrowArray<DynString> names{128, 512};

    // address = the symbol in the library of that name (ignoring case), or 0
    // when either is not found.
    void lookup(const DynString& library, const DynString& symbol, void*& address);
    // Closes every library and empties the table.
    void release();
};

extern LibraryTable Libraries;
