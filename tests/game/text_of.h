// A runtime string as a standard one, for comparisons in tests.
#pragma once

#include <string>

#include "core/dyn_string.h"

inline std::string Str(const DynString& s) { return std::string(s.data, s.length); }
