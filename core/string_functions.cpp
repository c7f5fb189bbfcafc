#include "core/string_functions.h"

#include <algorithm>
#include <cstring>

#include "core/grow_array.h"
#include "core/number_conversion.h"

namespace {

DynString MapBytes(const DynString& s, char from, char to, int shift) {
    DynString result(s);
    for (uint32_t i = 0; i < result.length; ++i) {
        const char c = result.data[i];
        if (c >= from && c <= to) result.data[i] = static_cast<char>(c + shift);
    }
    return result;
}

double Search(const char* text, const char* find) {
    text = text ? text : "";
    find = find ? find : "";
    const char* found = std::strstr(text, find);
    return found ? static_cast<double>(found - text) : -1.0;
}

bool InSet(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A DynString holding `n` bytes of `text` (fewer when a NUL comes first).
DynString Slice(const char* text, size_t n) {
    DynString result;
    char* out = result.buffer(static_cast<uint32_t>(n));
    const size_t copied = strnlen(text, n);
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    result.recountLength();
    return result;
}

}  // namespace

DynString LCASE_S(const DynString& s) { return MapBytes(s, 'A', 'Z', 'a' - 'A'); }

DynString UCASE_S(const DynString& s) { return MapBytes(s, 'a', 'z', 'A' - 'a'); }

DynString CHR_S(double code) {
    const char text[2] = {static_cast<char>(TruncateToUnsigned(code) & 0xFF), '\0'};
    return DynString(text);
}

double ASC(const DynString& s) { return s.charAt(0); }

double LEN(const DynString& s) { return s.length; }

double LEN(double value) { return DynString(value).length; }

double INSTR(const char* text, const char* find) { return Search(text, find); }
double INSTR(const char* text, const DynString& find) { return Search(text, find.data); }
double INSTR(const DynString& text, const char* find) { return Search(text.data, find); }
double INSTR(const DynString& text, const DynString& find) { return Search(text.data, find.data); }

DynString MID_S(const DynString& s, double start, double count) {
    const int64_t length = s.length;
    const int64_t first = TruncateToInt(start);
    int64_t taken = TruncateToInt(count);
    const int64_t end = TruncateToUnsigned(start + count);
    if (length < end) taken = length - first;
    if (taken <= 0 || first < 0 || first > length) return DynString("");
    taken = std::min(taken, length - first);
    return Slice(s.data + first, static_cast<size_t>(taken));
}

DynString REPLACE_S(const DynString& s, const DynString& find, const DynString& rep) {
    DynString result(s);
    if (find.length == 0) return result;
    uint32_t position = 0;
    while (position <= result.length) {
        const char* found = std::strstr(result.data + position, find.data);
        if (found == nullptr) break;
        const auto at = static_cast<uint32_t>(found - result.data);
        if (find.length == rep.length) {
            std::memcpy(result.data + at, rep.data, rep.length);
        } else {
            DynString joined = Slice(result.data, at);
            joined += rep;
            joined += result.data + at + find.length;
            result = joined;
        }
        position = at + rep.length;
    }
    return result;
}

double SPLITTEXT(const DynString& text, TypedArray<DynString>& parts, const DynString& delimiters) {
    parts.dim(0);
    const char* all = text.data;
    const size_t length = text.length;
    const char* set = delimiters.data;

    GrowArray<DynString> found(64, 16);
    size_t position = 0;
    while (true) {
        size_t start = position;
        while (start < length && InSet(all[start], set)) ++start;
        // Only delimiters left: the part starts here and is empty.
        if (start >= length) start = position;
        size_t end = start;
        while (end < length && !InSet(all[end], set)) ++end;
        if (end < length) {
            found.append(Slice(all + start, end - start));
            position = end + 1;
            continue;
        }
        if (end > start) found.append(Slice(all + start, end - start));
        break;
    }

    parts.dim(found.count);
    for (int i = 0; i < found.count; ++i) *parts.at(i) = found.data[i];
    return found.count;
}

DynString BytesToHex(const uint8_t* bytes, int n) {
    static const char kDigits[] = "0123456789ABCDEF";
    DynString result("");
    if (n <= 0) return result;
    char* out = result.buffer(static_cast<uint32_t>(n) * 2);
    for (int i = 0; i < n; ++i) {
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    out[2 * n] = '\0';
    result.recountLength();
    return result;
}

void NormalizePath(DynString& path) {
    for (uint32_t i = 0; i < path.length; ++i) {
        if (path.data[i] == '\\') path.data[i] = '/';
    }
}

const char* FindFirstOf(const char* text, const char* set) {
    for (; *text != '\0'; ++text) {
        if (InSet(*text, set)) return text;
    }
    return nullptr;
}

const char* FindFirstNotOf(const char* text, const char* set) {
    for (; *text != '\0'; ++text) {
        if (!InSet(*text, set)) return text;
    }
    return text;
}
