/*
 * Answers a BASIC program's platform questions by key and keeps the runtime option byte.
 * SYSTEMINFO_S upper-cases the key, then tests it against fixed keys in order; TIME reads the
 * clock through the seam and formats it with LocalDateTimeText.
 */
#include "platform/system_info.h"

#include <cstring>

#include "core/number_text.h"
#include "platform/device_identity.h"
#include "platform/seam.h"

uint8_t RuntimeOption = 0;

// Any non-zero flag sets 1, and so does NaN, since NaN != 0.0 is true.
void SETRUNTIMEOPTION(double flag) { RuntimeOption = flag != 0.0 ? 1 : 0; }

DynString LocalDateTimeText(time_t moment) {
    struct tm parts {};
    // The time is split in the local time zone; tm_year counts from 1900 and tm_mon from 0, hence
    // the corrections below.
    localtime_r(&moment, &parts);
    DynString text(parts.tm_year + 1900);
    text += "-";
    text += parts.tm_mon + 1;
    text += "-";
    text += parts.tm_mday;
    text += " ";
    text += FORMATNUMBER_S(2, 0, parts.tm_hour);
    text += ":";
    text += FORMATNUMBER_S(2, 0, parts.tm_min);
    text += ":";
    text += FORMATNUMBER_S(2, 0, parts.tm_sec);
    return text;
}

DynString SYSTEMINFO_S(DynString& key) {
    // Only ASCII a..z are changed, over key.length bytes, so the caller's string is altered.
    for (uint32_t i = 0; i < key.length; ++i) {
        if (key.data[i] >= 'a' && key.data[i] <= 'z') key.data[i] = static_cast<char>(key.data[i] - 'a' + 'A');
    }
    const char* k = key.cStr();
    if (*k == '\0') return DynString("LINUX");
    // This runs after upper-casing, so "glext:anything" matches as well; only the first six
    // characters are compared.
    if (std::strncmp(k, "GLEXT:", 6) == 0) return DynString("0");
    if (std::strcmp(k, "ID") == 0) return DeviceIdentity();
    if (std::strcmp(k, "DEVICE") == 0) return DynString("VO2V");
    if (std::strcmp(k, "TIME") == 0) return LocalDateTimeText(seam::Time());
    return DynString("NO_DATA");
}

DynString SYSTEMINFO_S(const DynString& key) {
    // The copy takes the in-place upper-casing, so the caller's key stays as it was.
    DynString copy(key);
    return SYSTEMINFO_S(copy);
}
