/*
 * Checks DynString's storage rules and its text operations. A default string points at a shared
 * empty buffer. Otherwise storage comes in blocks of the next multiple of 512 above the text,
 * except after assignExact. Appends and assignments from the string's own text, trimming,
 * truncation, comparison, byte access and conversion between numbers and text are checked as well.
 */
#include "core/dyn_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(DynString, DefaultHasNoBlockAndReadsEmpty) {
    DynString s;
    // No block is taken until text is stored; a copy, and even an empty assignment, take a
    // 512-byte block.
    EXPECT_EQ(s.data, EmptyStringBuffer);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.length, 0u);
    EXPECT_STREQ(s.cStr(), "");
    EXPECT_EQ(s.toNumber(), 0.0);
    EXPECT_EQ(s.charAt(5), 0);

    DynString copy(s);
    EXPECT_NE(copy.data, EmptyStringBuffer);
    EXPECT_EQ(copy.capacity, 512u);

    DynString assigned;
    assigned = "";
    EXPECT_EQ(assigned.length, 0u);
    EXPECT_EQ(assigned.capacity, 512u);
}

TEST(DynString, ReserveRoundsUpToTheNextMultipleOf512) {
    const struct {
        uint32_t n, capacity;
    } cases[] = {{0, 512}, {511, 512}, {512, 1024}, {1000, 1024}, {1024, 1536}};
    for (const auto& c : cases) {
        DynString s;
        s.reserve(c.n);
        EXPECT_EQ(s.capacity, c.capacity) << c.n;
        EXPECT_EQ(s.data[0], '\0');
    }
    DynString big;
    big.reserve(1000);
    char* block = big.data;
    // A smaller reserve keeps the larger block.
    big.reserve(100);
    EXPECT_EQ(big.capacity, 1024u);
    EXPECT_EQ(big.data, block);
}

TEST(DynString, GrowingKeepsTheText) {
    const std::string text(511, 'x');
    DynString s(text.c_str());
    EXPECT_EQ(s.capacity, 512u);
    // 511 characters plus the terminator fill 512 bytes, so one more character moves the text into
    // a 1024-byte block.
    s += "y";
    EXPECT_EQ(s.capacity, 1024u);
    EXPECT_EQ(s.length, 512u);
    EXPECT_EQ(std::string(s.cStr()), text + "y");
}

TEST(DynString, AssignExactTakesOnlyTheTextsBytes) {
    DynString s("something longer");
    s.assignExact("abc");
    // assignExact sizes the block to length + 1; the next append goes back to the 512 rounding.
    EXPECT_EQ(s.capacity, 4u);
    EXPECT_EQ(s.length, 3u);
    EXPECT_STREQ(s.cStr(), "abc");
    s += "d";
    EXPECT_EQ(s.capacity, 512u);
    EXPECT_STREQ(s.cStr(), "abcd");

    // Its own text, from inside the block that is replaced.
    s.assignExact(s.data + 1);
    EXPECT_STREQ(s.cStr(), "bcd");
    EXPECT_EQ(s.capacity, 4u);
}

TEST(DynString, BufferAndRecount) {
    DynString s;
    char* block = s.buffer(256);
    EXPECT_EQ(s.capacity, 512u);
    EXPECT_EQ(block[0], '\0');
    std::strcpy(block, "abc");
    // Writing through buffer leaves length unchanged until recountLength counts up to the
    // terminator.
    EXPECT_EQ(s.length, 0u);
    s.recountLength();
    EXPECT_EQ(s.length, 3u);

    // A block filled to the end keeps its last byte for the terminator.
    std::memset(s.buffer(0), 'z', s.capacity);
    s.recountLength();
    EXPECT_EQ(s.length, s.capacity - 1);
    EXPECT_EQ(s.data[s.length], '\0');
}

TEST(DynString, TrimTruncateCompareAndChars) {
    DynString s("abc\r\n");
    // Trailing bytes below a space are trimmed. Byte 200 is kept, and charAt reads it back as 200,
    // not as a negative value.
    s.trimTrailingControl();
    EXPECT_STREQ(s.cStr(), "abc");
    EXPECT_EQ(s.length, 3u);
    DynString tabs("\t\t");
    tabs.trimTrailingControl();
    EXPECT_EQ(tabs.length, 0u);
    DynString high("a\xC8");
    high.trimTrailingControl();
    EXPECT_EQ(high.length, 2u);

    DynString t("abcdef");
    t.truncateAt(2);
    EXPECT_STREQ(t.cStr(), "ab");
    EXPECT_EQ(t.length, 2u);
    t.truncateAt(10);
    EXPECT_STREQ(t.cStr(), "ab");

    EXPECT_LT(DynString("abc").compare("abd"), 0);
    EXPECT_EQ(DynString("abc").compare("abc"), 0);
    EXPECT_EQ(high.charAt(1), 200);
    // setChar stores only the low byte, so 'X' + 256 writes 'X'.
    t.setChar(0, 'X' + 256);
    EXPECT_STREQ(t.cStr(), "Xb");
    EXPECT_EQ(t.length, 2u);
}

TEST(DynString, AppendsOfItsOwnTextCopyTheOldTextOnce) {
    DynString s("abc");
    s += s;
    EXPECT_STREQ(s.cStr(), "abcabc");
    s = s;
    EXPECT_STREQ(s.cStr(), "abcabc");

    // A self-append that moves the block must not read the released one.
    const std::string long_text(400, 'q');
    DynString big(long_text.c_str());
    // 800 characters need a 1024-byte block, so the text being appended lies in the block that is
    // released.
    big += big;
    EXPECT_EQ(std::string(big.cStr()), long_text + long_text);
    // data + 700 points at the last 100 characters, giving 800 + 100 = 900.
    big += big.data + 700;
    EXPECT_EQ(big.length, 900u);
    // data + 100 points at the last 800 of the 900 characters.
    big = big.data + 100;
    EXPECT_EQ(big.length, 800u);
}

TEST(DynString, NumbersBecomeText) {
    EXPECT_STREQ(DynString(-42).cStr(), "-42");
    EXPECT_STREQ(DynString(2147483647).cStr(), "2147483647");
    EXPECT_STREQ(DynString(2.5).cStr(), "2.5");
    // 0.1f is 0.100000001490116... as a double, which appears to 10 significant digits with no
    // leading zero.
    EXPECT_STREQ(DynString(0.1f).cStr(), ".1000000015");
    DynString s("x");
    s += 2.5;
    s += 3;
    s += 0.5f;
    // 0.5f appends ".5".
    EXPECT_STREQ(s.cStr(), "x2.53.5");
    s = 7;
    EXPECT_STREQ(s.cStr(), "7");
    // toNumber skips the leading space, reads 12.5e1 = 125 and ignores the text after it.
    EXPECT_EQ(DynString(" 12.5e1 apples").toNumber(), 125.0);
}

}  // namespace
