/*
 * BASIC string functions on DynString: case mapping, character codes, lengths, searching, MID$,
 * replacement, splitting and hex text, plus helpers for paths and character sets. New text is
 * written into result.buffer(n), terminated, and then recountLength is called. REPLACE$ and
 * ReplacedLength both count with FindEachOccurrence and LengthAfterReplacing, so they work out the
 * same length.
 */
#include "core/string_functions.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/error_state.h"
#include "core/number_conversion.h"
#include "core/text_search.h"

namespace {

// LCASE$ and UCASE$ pass the ASCII letter ranges, so every other byte is copied unchanged.
DynString MapBytes(const DynString& s, char from, char to, int shift) {
    DynString result(s);
    for (uint32_t i = 0; i < result.length; ++i) {
        const char c = result.data[i];
        if (c >= from && c <= to) result.data[i] = static_cast<char>(c + shift);
    }
    return result;
}

// A null pointer counts as empty text. The result is the 0-based offset of the first match or -1,
// so INSTR("abcabc", "ca") is 2, and an empty `find` gives 0.
double Search(const char* text, const char* find) {
    text = text ? text : "";
    find = find ? find : "";
    const char* found = std::strstr(text, find);
    return found ? static_cast<double>(found - text) : -1.0;
}

// The NUL test is needed because strchr also finds the set's terminator.
bool InSet(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Makes `result` hold `n` bytes of `text` (fewer when a NUL comes first).
void AssignSlice(DynString& result, const char* text, size_t n) {
    char* out = result.buffer(static_cast<uint32_t>(n));
    const size_t copied = strnlen(text, n);
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    result.recountLength();
}

DynString Slice(const char* text, size_t n) {
    DynString result;
    AssignSlice(result, text, n);
    return result;
}

char* CopyText(char* out, const char* text, size_t n) {
    std::memcpy(out, text, n);
    return out + n;
}

// The length of `length` bytes with `matches` occurrences of findLength
// bytes each replaced by repLength bytes.
uint64_t LengthAfterReplacing(uint32_t length, uint32_t findLength, uint32_t repLength, uint64_t matches) {
    // Worked in 64 bits: 10 bytes with 3 matches of 2 bytes, each replaced by 5 bytes, give 10 - 6
    // + 15 = 19.
    return uint64_t{length} - uint64_t{findLength} * matches + uint64_t{repLength} * matches;
}

}  // namespace

DynString LCASE_S(const DynString& s) { return MapBytes(s, 'A', 'Z', 'a' - 'A'); }

DynString UCASE_S(const DynString& s) { return MapBytes(s, 'a', 'z', 'A' - 'a'); }

DynString CHR_S(double code) {
    // Only the low 8 bits of the truncated code are kept, so CHR$(321) holds byte 65.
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

// start is a 0-based offset, and a count running past the end is cut back. For a 10-byte s,
// MID$(s, 7, 5) gives the last 3 bytes. A negative start, a start at or past the end, or a count
// of 0 or less gives empty text.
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
    if (find.length == 0) return s;
    const std::vector<uint32_t> found = FindEachOccurrence(s.data, s.length, find.data, find.length);
    if (found.empty()) return s;
    // With equal lengths, each match is overwritten in a copy of s and nothing else moves.
    if (find.length == rep.length) {
        DynString result(s);
        for (const uint32_t at : found) std::memcpy(result.data + at, rep.data, rep.length);
        return result;
    }

    const uint64_t length = LengthAfterReplacing(s.length, find.length, rep.length, found.size());
    DynString result;
    // A total of UINT32_MAX bytes or more fails with the argument error before any text is built.
    if (length >= UINT32_MAX) {
        FailWithError(kErrorArgument);
        return result;
    }
    char* out = result.buffer(static_cast<uint32_t>(length));
    if (result.capacity <= length) return result;  // the block could not be had (error 7)
    uint32_t from = 0;
    // For each match, the bytes before it are copied and then the replacement. The bytes after the
    // last match follow.
    for (const uint32_t at : found) {
        out = CopyText(out, s.data + from, at - from);
        out = CopyText(out, rep.data, rep.length);
        from = at + find.length;
    }
    out = CopyText(out, s.data + from, s.length - from);
    *out = '\0';
    result.recountLength();
    return result;
}

// The length REPLACE$ would produce, counted without building the text.
uint64_t ReplacedLength(const DynString& s, const DynString& find, const DynString& rep) {
    if (find.length == 0) return s.length;
    const uint64_t matches = FindEachOccurrence(s.data, s.length, find.data, find.length).size();
    return LengthAfterReplacing(s.length, find.length, rep.length, matches);
}

double SPLITTEXT(const DynString& text, TypedArray<DynString>& parts, const DynString& delimiters) {
    // The text or the delimiters may be elements of `parts`, which the DIMs
    // below replace.
    const DynString all(text);
    const DynString set(delimiters);
    // A NUL never becomes a delimiter, as the loop stops at the set's terminator.
    bool isDelimiter[256] = {};
    for (const char* d = set.data; *d != '\0'; ++d) isDelimiter[static_cast<unsigned char>(*d)] = true;
    auto delimiterAt = [&](size_t i) { return isDelimiter[static_cast<unsigned char>(all.data[i])]; };

    const size_t length = all.length;
    // Past the last byte that is not a delimiter only delimiters are left.
    size_t tail = length;
    while (tail > 0 && delimiterAt(tail - 1)) --tail;

    // Each part as its start and length.
    std::vector<std::pair<size_t, size_t>> found;
    size_t position = 0;
    // Runs of delimiters between parts count as one, and leading ones are skipped. "a,,b," gives
    // "a" and "b", "a,," gives "a" and an empty part, and "," gives one empty part.
    while (true) {
        size_t start = position;
        // Only delimiters left: the part starts here and is empty.
        if (position < tail) {
            while (delimiterAt(start)) ++start;
        }
        size_t end = start;
        while (end < length && !delimiterAt(end)) ++end;
        if (end < length) {
            found.emplace_back(start, end - start);
            position = end + 1;
            continue;
        }
        // The last part is kept only when it has bytes, so empty text gives no parts.
        if (end > start) found.emplace_back(start, end - start);
        break;
    }

    const int count = static_cast<int>(found.size());
    parts.dim(count);
    for (int i = 0; i < count; ++i) AssignSlice(*parts.at(i), all.data + found[i].first, found[i].second);
    return count;
}

// Each byte gives two upper-case hex digits, high half first, so byte 0x3C becomes "3C". An n of 0
// or less gives the empty text.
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

// Unlike FindFirstOf, this returns the terminator rather than null when every character is in the
// set. FindFirstNotOf("  ab", " ") points at 'a'.
const char* FindFirstNotOf(const char* text, const char* set) {
    for (; *text != '\0'; ++text) {
        if (!InSet(*text, set)) return text;
    }
    return text;
}
