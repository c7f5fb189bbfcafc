/*
 * Checks the text functions with DynString and plain C strings as arguments. It covers case
 * conversion, character codes and lengths, INSTR and MID_S positions, REPLACE_S with its predicted
 * length, SPLITTEXT into a TypedArray, hex output, path separators and character-set searches.
 * Positions are counted from 0, and a missing match reads -1. Most cases are tables whose edge
 * entries (empty texts, negative or fractional counts, huge values) record the behaviour any
 * change must keep.
 */
#include "core/string_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(StringFunctions, CaseCharactersAndLength) {
    // Only ASCII letters change case. The byte 0xC8 and the brace pass through untouched.
    EXPECT_STREQ(LCASE_S("AbC-Z\xC8").cStr(), "abc-z\xC8");
    EXPECT_STREQ(UCASE_S("aBc-z\xE8{").cStr(), "ABC-Z\xE8{");

    const struct {
        double code;
        const char* text;
    } chars[] = {{65, "A"}, {321, "A"}, {-1, ""}, {0, ""}, {256, ""}, {65.9, "A"}, {1e12, "\xFF"}};
    for (const auto& c : chars) EXPECT_STREQ(CHR_S(c.code).cStr(), c.text) << c.code;

    EXPECT_EQ(ASC(""), 0);
    EXPECT_EQ(ASC(DynString()), 0);
    EXPECT_EQ(ASC("\xC8z"), 200);
    EXPECT_EQ(LEN("hello"), 5);
    // A number is measured through its text: 0.5 is ".5" (2), -0.0 is "0" (1), and 1e20 is
    // "1.000000000e+20" (15).
    EXPECT_EQ(LEN(0.5), 2);
    EXPECT_EQ(LEN(-0.0), 1);
    EXPECT_EQ(LEN(1e20), 15);
}

TEST(StringFunctions, Instr) {
    const DynString abcabc("abcabc"), ca("ca");
    // "ca" first starts at 0-based position 2. An empty search text matches at 0, even in an empty
    // text.
    EXPECT_EQ(INSTR(abcabc, ca), 2);
    EXPECT_EQ(INSTR("abcabc", "x"), -1);
    EXPECT_EQ(INSTR(abcabc, ""), 0);
    EXPECT_EQ(INSTR("", DynString("a")), -1);
    EXPECT_EQ(INSTR(DynString(), DynString()), 0);
    EXPECT_EQ(INSTR("abcabc", ca), 2);
}

TEST(StringFunctions, Mid) {
    const DynString ten("0123456789");
    const struct {
        double start, count;
        const char* text;
    } cases[] = {
        {3, 4, "3456"}, {8, 5, "89"}, {10, 1, ""}, {11, 1, ""}, {-1, 2, ""},
        {2, 0, ""},     {2, -3, ""},  {0, 1e12, "0123456789"},  {2.7, 1.9, "2"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(MID_S(ten, c.start, c.count).cStr(), c.text) << c.start << "," << c.count;
    }
    EXPECT_STREQ(MID_S("hello", 1, 3).cStr(), "ell");
    EXPECT_STREQ(MID_S("hello", 3, 100).cStr(), "lo");
}

TEST(StringFunctions, Replace) {
    const struct {
        const char *text, *find, *rep, *result;
    } cases[] = {
        {"aXbXc", "X", "--", "a--b--c"}, {"abab", "ab", "b", "bb"},  {"abcabc", "abc", "", ""},
        {"aa", "a", "aa", "aaaa"},       {"abc", "", "z", "abc"},    {"aaa", "aa", "b", "ba"},
        {"xyx", "x", "z", "zyz"},        {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(REPLACE_S(c.text, c.find, c.rep).cStr(), c.result) << c.text;
        // ReplacedLength must predict the exact length of REPLACE_S's result.
        EXPECT_EQ(ReplacedLength(c.text, c.find, c.rep), std::strlen(c.result)) << c.text;
    }
}

// Texts over 65535 characters. 70000 'a's hold 35000 matches of "aa" and 23333 of "aaa", which
// leaves 1 character after removing them all.
TEST(StringFunctions, ReplacedLengthCountsTheMatchesThatAreThere) {
    const DynString text(std::string(70000, 'a').c_str());
    const struct {
        const char *find, *rep;
        uint64_t length;
    } cases[] = {
        {"a", "b", 70000}, {"b", "xyz", 70000}, {"ab", "", 70000}, {"aa", "b", 35000},
        {"aaa", "", 1},    {"a", "bb", 140000}, {"", "bb", 70000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplacedLength(text, c.find, c.rep), c.length) << c.find << " -> " << c.rep;
        EXPECT_EQ(REPLACE_S(text, c.find, c.rep).length, c.length) << c.find << " -> " << c.rep;
    }
}

std::vector<std::string> Split(const char* text, const char* delimiters) {
    TypedArray<DynString> parts;
    // The returned count must equal the array's first dimension.
    const double count = SPLITTEXT(text, parts, delimiters);
    EXPECT_EQ(count, parts.dim0);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) result.emplace_back(parts.at(i)->cStr());
    return result;
}

TEST(StringFunctions, SplitText) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(Split("a,b", ","), (Parts{"a", "b"}));
    // A lone leading or trailing delimiter, or a pair between fields, leaves no empty part. Yet
    // "a,," and ",," keep an empty one.
    EXPECT_EQ(Split("a,,b", ","), (Parts{"a", "b"}));
    EXPECT_EQ(Split(",a", ","), (Parts{"a"}));
    EXPECT_EQ(Split("a,", ","), (Parts{"a"}));
    EXPECT_EQ(Split("a,,", ","), (Parts{"a", ""}));
    EXPECT_EQ(Split(",,", ","), (Parts{"", ""}));
    EXPECT_EQ(Split("", ","), Parts{});
    EXPECT_EQ(Split("x, y", " ,"), (Parts{"x", "y"}));
    // An empty delimiter set returns the whole text as one part.
    EXPECT_EQ(Split("one two", ""), (Parts{"one two"}));

    // Earlier contents go.
    TypedArray<DynString> parts;
    SPLITTEXT("a b c", parts, " ");
    // Splitting an empty text returns 0 and leaves the array undimensioned, discarding the three
    // earlier parts.
    EXPECT_EQ(SPLITTEXT("", parts, " "), 0);
    EXPECT_EQ(parts.dimensionCount, 0);
}

TEST(StringFunctions, HexPathsAndCharacterSets) {
    const uint8_t bytes[] = {0x0A, 0xFF};
    // Hex digits are upper case, and a count of zero or below gives the empty text.
    EXPECT_STREQ(BytesToHex(bytes, 2).cStr(), "0AFF");
    EXPECT_STREQ(BytesToHex(bytes, 0).cStr(), "");
    EXPECT_STREQ(BytesToHex(bytes, -1).cStr(), "");

    DynString path("a\\b\\c.txt");
    NormalizePath(path);
    EXPECT_STREQ(path.cStr(), "a/b/c.txt");

    const char* text = "  x y";
    // The searches return a pointer into the text or nullptr. An empty set never matches for
    // FindFirstOf. FindFirstNotOf returns the text's start for an empty set, and for an empty text
    // returns that text itself rather than nullptr.
    EXPECT_EQ(FindFirstOf(text, "yx"), text + 2);
    EXPECT_EQ(FindFirstOf(text, "q"), nullptr);
    EXPECT_EQ(FindFirstOf("", "q"), nullptr);
    EXPECT_EQ(FindFirstOf(text, ""), nullptr);
    EXPECT_EQ(FindFirstNotOf(text, " "), text + 2);
    EXPECT_EQ(FindFirstNotOf(text, ""), text);
    const char* empty = "";
    EXPECT_EQ(FindFirstNotOf(empty, " "), empty);
}

}  // namespace
