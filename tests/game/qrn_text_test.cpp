// The text routines on their edge cases.
#include "game/qrn_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/string_functions.h"
#include "tests/game/text_of.h"

namespace {


// Choose gives the first string only for a selector of 0; 2 and even -0.5 give the second.
TEST(QrnText, ChooseRepeatAndString) {
    EXPECT_EQ(Str(QrnChoose_S("a", "b", 0)), "a");
    EXPECT_EQ(Str(QrnChoose_S("a", "b", 2)), "b");
    EXPECT_EQ(Str(QrnChoose_S("a", "b", -0.5)), "b");
    const struct {
        double n;
        const char* want;
    } cases[] = {{3, "ababab"}, {2.7, "abab"}, {1, "ab"}, {0.9, ""}, {0, ""}, {-1, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Str(QrnRepeat_S("ab", c.n)), c.want) << c.n;
        EXPECT_EQ(Str(QrnString_S(c.n, "ab")), c.want) << c.n;
    }
}

// The blanks on each side are half of width minus length, truncated, and at least one. For
// example, "ABC" at 10 gives (10 - 3) / 2 = 3.5, so 3 blanks; at 2 it gives 1. "" at 5 gives 2 + 2
// blanks, and "AB" at 5.9 gives 1.95, so 1 blank.
TEST(QrnText, CentrePutsEqualBlanksOnBothSides) {
    const struct {
        const char* text;
        double width;
        const char* want;
    } cases[] = {{"ABC", 10, "   ABC   "}, {"ABC", 9, "   ABC   "}, {"ABC", 2, " ABC "},
                 {"ABC", 0, " ABC "},      {"ABC", 3, " ABC "},       {"", 5, "    "},
                 {"AB", 5.9, " AB "}};
    for (const auto& c : cases) EXPECT_EQ(Str(QrnCentre_S(c.text, c.width)), c.want) << c.text << " " << c.width;
}

// A left flag of 1 puts the zeros in front and 0 or 2 puts them after. Text already at or over the
// width stays as it is, and the width is truncated (2.5 acts as 2). The minus sign counts toward
// the width: -5 at 4 gives "00-5".
TEST(QrnText, ZeroPadFillsToTheWidth) {
    const struct {
        double value, width, left;
        const char* want;
    } cases[] = {
        {5, 3, 1, "005"},   {5, 3, 0, "500"},     {1234, 3, 1, "1234"}, {42, 2, 1, "42"},
        {-5, 4, 1, "00-5"}, {0, 3, 1, "000"},     {7, 3, 2, "700"},     {0.5, 4, 1, "00.5"},
        {5, 2.5, 1, "05"}, {12, -1, 1, "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(QrnZeroPad_S(c.value, c.width, c.left)), c.want) << c.value << " " << c.width << " " << c.left;
    }
}

TEST(QrnText, TrimLeftRemovesOnlyLeadingBlanks) {
    EXPECT_EQ(Str(QrnTrimLeft_S("   ")), "");
    EXPECT_EQ(Str(QrnTrimLeft_S("  a b ")), "a b ");
    // Only the blank is trimmed: a leading tab stays.
    EXPECT_EQ(Str(QrnTrimLeft_S("\tx")), "\tx");
    EXPECT_EQ(Str(QrnTrimLeft_S("")), "");
}

// A position at or past the end appends. Position -1 puts the text in front and drops the last
// character.
TEST(QrnText, InsertReplacesTheCharacterAtThePosition) {
    const struct {
        const char* text;
        double pos;
        const char* want;
    } cases[] = {{"ABCDE", 2, "ABxyDE"}, {"ABCDE", 0, "xyBCDE"}, {"ABCDE", 4, "ABCDxy"}, {"ABCDE", 5, "ABCDExy"},
                 {"ABCDE", 7, "ABCDExy"}, {"", 0, "xy"},         {"ABCDE", -1, "xyABCD"}};
    for (const auto& c : cases) EXPECT_EQ(Str(QrnInsert_S(c.text, c.pos, "xy")), c.want) << c.text << " " << c.pos;
}

TEST(QrnText, EncodeReversesAndShiftsAndDecodeUndoesIt) {
    const DynString encoded = QrnEncode_S("Abc1");
    const std::string want = {char('1' + 3), char('c' + 3), char('b' + 3), char('A' + 3)};
    EXPECT_EQ(Str(encoded), want);
    EXPECT_EQ(Str(QrnDecode_S(encoded)), "Abc1");
    // Codes keep their low 8 bits; one that lands on 0, or below it, gives
    // no character.
    EXPECT_EQ(Str(QrnEncode_S(CHR_S(254))), std::string(1, char(1)));
    // 254 + 3 = 257 keeps the low byte 1, but 253 + 3 = 256 keeps 0.
    EXPECT_EQ(Str(QrnEncode_S(CHR_S(253))), "");
    // Decoding subtracts 3, so code 2 goes below zero.
    EXPECT_EQ(Str(QrnDecode_S(CHR_S(2))), "");
    EXPECT_EQ(Str(QrnEncode_S("")), "");
}

TEST(QrnText, PointBoxTestCountsTouchingCorners) {
    // A point counts from up to 2 pixels above or left of the box, and on its far corner (10, 10),
    // but not from 3 to the left or 1 past the right edge.
    EXPECT_EQ(QrnPointBoxTest(-2, -2, 0, 0, 10, 10), 1);
    EXPECT_EQ(QrnPointBoxTest(-3, 5, 0, 0, 10, 10), 0);
    EXPECT_EQ(QrnPointBoxTest(5, 5, 0, 0, 10, 10), 1);
    EXPECT_EQ(QrnPointBoxTest(10, 10, 0, 0, 10, 10), 1);
    EXPECT_EQ(QrnPointBoxTest(11, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(QrnTrue(), 1);
}

}  // namespace
