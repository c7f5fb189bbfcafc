// What a BASIC program may ask about the platform, and the runtime option
// setting that has no effect on the hand-held.
#pragma once

#include <cstdint>
#include <ctime>

#include "core/dyn_string.h"

// Set to 1 by start-up and by SETRUNTIMEOPTION; nothing reads it.
extern uint8_t RuntimeOption;

// The option byte = 1 when flag is not 0, else 0.
void SETRUNTIMEOPTION(double flag);

// The answer to key$, which is upper-cased in place first: "" → "LINUX",
// "GLEXT:..." → "0", "ID" → the device identity, "DEVICE" → "VO2V", "TIME" →
// the local date and time, anything else → "NO_DATA".
DynString SYSTEMINFO_S(DynString& key);
// The same for a key that cannot be changed in place.
DynString SYSTEMINFO_S(const DynString& key);

// A moment as the TIME key answers it: "2026-3-5  7: 4: 9" (date without
// leading zeros, then hour, minute and second each two characters wide).
DynString LocalDateTimeText(time_t moment);
