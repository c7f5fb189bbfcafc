// SPLITTEXT and REPLACE$ give the results of their first, step-by-step
// versions (kept here as the reference) on random texts, and take memory in
// proportion to their text and result: the first versions copied the whole
// text once for every occurrence, and the list of parts once for every 64.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/dyn_string.h"
#include "core/grow_array.h"
#include "core/string_functions.h"
#include "core/typed_array.h"
#include "tests/reader_memory/allocation_counter.h"

namespace {

// ---- The reference: the first versions, unchanged.

bool InSet(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Copies at most n bytes of text, stopping early at a terminator, and recounts the length from the
// terminator it writes, so a shorter source gives a shorter result.
DynString Slice(const char* text, size_t n) {
    DynString result;
    char* out = result.buffer(static_cast<uint32_t>(n));
    const size_t copied = strnlen(text, n);
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    result.recountLength();
    return result;
}

DynString ReferenceReplace(const DynString& s, const DynString& find, const DynString& rep) {
    DynString result(s);
    // An empty find would match at every position, so the text comes back unchanged.
    if (find.length == 0) return result;
    uint32_t position = 0;
    // position may reach the length exactly, where strstr searches the empty tail and finds
    // nothing.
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
        // Searching resumes after the inserted text, so occurrences that rep itself forms are not
        // replaced: "aaa" with "a" to "aa" gives "aaaaaa" after three rounds, at positions 0, 2
        // and 4.
        position = at + rep.length;
    }
    return result;
}

double ReferenceSplit(const DynString& text, TypedArray<DynString>& parts, const DynString& delimiters) {
    // Cleared first, so an empty text leaves the array with no elements and a count of 0.
    parts.dim(0);
    const char* all = text.data;
    const size_t length = text.length;
    const char* set = delimiters.data;

    GrowArray<DynString> found(64, 16);
    size_t position = 0;
    while (true) {
        size_t start = position;
        while (start < length && InSet(all[start], set)) ++start;
        if (start >= length) start = position;
        size_t end = start;
        while (end < length && !InSet(all[end], set)) ++end;
        // A delimiter ends the part and is consumed; the text's end gives a last part only if it
        // is not empty, so "a," yields just "a".
        if (end < length) {
            found.append(Slice(all + start, end - start));
            position = end + 1;
            continue;
        }
        if (end > start) found.append(Slice(all + start, end - start));
        break;
    }

    // Parts are gathered first and the array sized once to their count before they are copied in.
    parts.dim(found.count);
    for (int i = 0; i < found.count; ++i) *parts.at(i) = found.data[i];
    return found.count;
}

// ---- Helpers.

// A small deterministic generator, the same on every build.
class Dice {
public:
    uint32_t below(uint32_t n) {
        // A linear congruential step modulo 2^32 through unsigned wraparound; the shift drops the
        // low bits, whose cycles are shortest. n must not be zero.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    }
    // Up to maxLength bytes drawn from `alphabet`.
    std::string text(const char* alphabet, uint32_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive; a letter repeated in the alphabet,
        // like 'a' in "aab-", is drawn more often.
        std::string t(below(maxLength + 1), ' ');
        for (char& c : t) c = alphabet[below(uint32_t(std::strlen(alphabet)))];
        return t;
    }

private:
    uint32_t state = 12345;
};

std::vector<std::string> PartsOf(TypedArray<DynString>& parts) {
    std::vector<std::string> texts;
    for (int i = 0; i < parts.dim0; ++i) {
        const DynString& part = *parts.at(i);
        // Built from data and length rather than from a terminator.
        texts.emplace_back(part.data, part.length);
    }
    return texts;
}

std::string TextOf(const DynString& s) { return std::string(s.data, s.length); }

// ---- Results.

TEST(TextWork, ReplaceGivesTheResultsOfTheFirstVersion) {
    Dice dice;
    for (int round = 0; round < 4000; ++round) {
        const std::string text = dice.text("aab-", 30);
        // find may come out empty, taking the unchanged path, and rep's letters can form new
        // occurrences of find.
        const std::string find = dice.text("ab-", 3);
        const std::string rep = dice.text("abx", 4);
        const DynString expected = ReferenceReplace(text.c_str(), find.c_str(), rep.c_str());
        const DynString got = REPLACE_S(text.c_str(), find.c_str(), rep.c_str());
        ASSERT_EQ(TextOf(got), TextOf(expected)) << "'" << text << "' '" << find << "' '" << rep << "'";
    }
}

TEST(TextWork, SplitTextGivesThePartsOfTheFirstVersion) {
    Dice dice;
    for (int round = 0; round < 4000; ++round) {
        const std::string text = dice.text("ab,; ", 30);
        // Delimiter sets may be empty or hold 'a', a letter of the parts themselves.
        const std::string delimiters = dice.text(",; a", 3);
        TypedArray<DynString> expected, got;
        const double expectedCount = ReferenceSplit(text.c_str(), expected, delimiters.c_str());
        const double count = SPLITTEXT(text.c_str(), got, delimiters.c_str());
        ASSERT_EQ(count, expectedCount) << "'" << text << "' on '" << delimiters << "'";
        ASSERT_EQ(PartsOf(got), PartsOf(expected)) << "'" << text << "' on '" << delimiters << "'";
        ASSERT_EQ(got.dimensionCount, expected.dimensionCount);
    }
}

TEST(TextWork, SplitTextOfAnElementOfItsOwnArray) {
    TypedArray<DynString> parts;
    SPLITTEXT("a,b c,d", parts, " ");
    // Passes only if SPLITTEXT reads its text and delimiters correctly though both are elements of
    // the array it refills.
    EXPECT_EQ(SPLITTEXT(*parts.at(1), parts, *parts.at(0)), 2);  // "c,d" on the delimiters "a,b"
    EXPECT_EQ(PartsOf(parts), (std::vector<std::string>{"c", "d"}));
}

// ---- Memory taken, in proportion to the text and the result.

TEST(TextWork, SplitTextTakesMemoryInProportionToItsParts) {
    const int n = 20000;
    const struct {
        std::string text;
        const char* delimiters;
    } cases[] = {
        {std::string(n, 'a'), "a"},  // n empty parts
        {std::string(n, ','), ","},
        {[] { std::string t; for (int i = 0; i < n; ++i) t += "ab,"; return t; }(), ","},
    };
    // All three cases give n parts: empty ones for the first two, and "ab" for the third, whose
    // final comma adds none.
    for (const auto& c : cases) {
        const DynString text(c.text.c_str());
        TypedArray<DynString> parts;
        double count = 0;
        // For the third case, with a text length of 60000, the bound is 20000 × 1024 + 480000 +
        // 65536 = 21025536 bytes.
        const int64_t taken = allocation_counter::TakenBy([&] { count = SPLITTEXT(text, parts, c.delimiters); });
        EXPECT_EQ(count, n) << c.delimiters;
        // Each part's own block of 512 bytes, a little list space each, and a copy of the text.
        EXPECT_LE(taken, int64_t(count) * 1024 + 8 * int64_t(text.length) + 65536) << c.delimiters;
    }
}

TEST(TextWork, ReplaceTakesMemoryInProportionToItsTexts) {
    const int n = 5000;
    std::string pairs;
    for (int i = 0; i < n; ++i) pairs += "ab";
    const struct {
        std::string text, find, rep, result;
    } cases[] = {
        {std::string(n, 'a'), "a", std::string(100, 'r'), std::string(100 * n, 'r')},
        {std::string(n, 'a'), "aa", "", ""},
        {pairs, "ab", "c", std::string(n, 'c')},
    };
    // Expected results: 5000 a's each become 100 r's, 500000 bytes; 2500 pairs of a's vanish; 5000
    // "ab" become 5000 c's.
    for (const auto& c : cases) {
        const DynString text(c.text.c_str()), find(c.find.c_str()), rep(c.rep.c_str());
        DynString result;
        const int64_t taken = allocation_counter::TakenBy([&] { result = REPLACE_S(text, find, rep); });
        EXPECT_EQ(TextOf(result), c.result) << c.find;
        // For the first case the bound is 8 × (5000 + 500000) + 65536 = 4105536 bytes, linear in
        // text and result.
        EXPECT_LE(taken, 8 * (int64_t(text.length) + result.length) + 65536) << c.find;
    }
}

}  // namespace
