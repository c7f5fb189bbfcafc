/*
 * Checks the comparison operators, which return 1.0 or 0.0, and concatenation, across DynString, C
 * strings and numbers. Text against text compares unsigned bytes, and == also requires equal
 * recorded lengths. Text against a number reads the text's leading number, taking 0 when there is
 * none, and compares numerically. Concatenation writes numbers in the runtime's number-text style,
 * which drops the leading zero.
 */
#include "core/string_operators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StringOperators, TextAgainstText) {
    const DynString abc("abc"), abd("abd"), upperB("B"), lowerA("a"), ab("ab");
    EXPECT_EQ(abc < abd, 1.0);
    EXPECT_EQ(upperB < lowerA, 1.0);  // byte order puts upper case first
    EXPECT_EQ(ab < "abc", 1.0);
    EXPECT_EQ(abc >= abc, 1.0);
    EXPECT_EQ("" == DynString(), 1.0);
    EXPECT_EQ("abd" > abc, 1.0);
    EXPECT_EQ(abc != "abc", 0.0);
    EXPECT_EQ(abc <= "abb", 0.0);
    EXPECT_EQ(DynString("\xC8") > DynString("z"), 1.0);  // bytes compare unsigned

    EXPECT_EQ(TextEq("x", "x"), 1.0);
    EXPECT_EQ(TextLt("x", "y"), 1.0);
    EXPECT_EQ(TextGe("x", "y"), 0.0);

    // Equal texts of different recorded lengths are different strings.
    DynString withPadding("abc");
    // The recorded length now covers the terminator as well, so == fails on length while >= still
    // holds.
    withPadding.length = 4;
    EXPECT_EQ(withPadding == abc, 0.0);
    EXPECT_EQ(withPadding >= abc, 1.0);
}

TEST(StringOperators, TextAgainstNumber) {
    const DynString ten("10"), tenPoint("10.0"), exponent("1e1"), apples(" 10 apples"), abc("abc");
    EXPECT_EQ(ten == 10.0, 1.0);
    EXPECT_EQ(tenPoint == 10, 1.0);
    EXPECT_EQ(exponent == 10.0f, 1.0);
    // Leading spaces and trailing words are ignored when the text is read as a number, and "abc"
    // reads as 0.
    EXPECT_EQ(apples == 10.0, 1.0);
    EXPECT_EQ(abc == 0.0, 1.0);
    EXPECT_EQ(abc != 0.0, 0.0);
    EXPECT_EQ(9 < ten, 1.0);
    EXPECT_EQ(ten > 9.5, 1.0);
    EXPECT_EQ(TextLt("", 1.0), 1.0);
    // 0.1f widened to double is not 0.1, so the text "0.1" is not equal to it.
    EXPECT_EQ(TextEq("0.1", 0.1f), 0.0);  // the widened float differs
    EXPECT_EQ(TextGe(3, "3"), 1.0);

    const DynString notANumber("nan");
    // NaN makes every comparison false except !=.
    EXPECT_EQ(notANumber == NAN, 0.0);
    EXPECT_EQ(notANumber < 1.0, 0.0);
    EXPECT_EQ(notANumber != 1.0, 1.0);

    const double seven = 7, five = 5, three = 3;
    const DynString text5("5");
    // compareNumber returns -1, 0 or 1 for less, equal and greater.
    EXPECT_EQ(text5.compareNumber(&seven), -1);
    EXPECT_EQ(text5.compareNumber(&five), 0);
    EXPECT_EQ(text5.compareNumber(&three), 1);
}

TEST(StringOperators, Concatenation) {
    EXPECT_STREQ(Concat("Score ", 1500.0).cStr(), "Score 1500");
    EXPECT_STREQ(Concat("Score ", 0.5).cStr(), "Score .5");
    EXPECT_STREQ(Concat(3, "abc").cStr(), "3abc");
    EXPECT_STREQ(Concat("a", "b").cStr(), "ab");
    EXPECT_STREQ(Concat(0.5f, "x").cStr(), ".5x");

    const DynString a("a"), empty;
    EXPECT_STREQ((a + empty).cStr(), "a");
    const DynString both = empty + empty;
    EXPECT_EQ(both.length, 0u);
    // Even an empty result gets the 512-byte block.
    EXPECT_EQ(both.capacity, 512u);
    EXPECT_STREQ((a + "b" + 2.5 + 3 + a).cStr(), "ab2.53a");
    EXPECT_STREQ(("x" + a).cStr(), "xa");
    EXPECT_STREQ((1.5 + a).cStr(), "1.5a");
    EXPECT_STREQ((-7 + a).cStr(), "-7a");

    DynString x("x");
    // += returns the same object it appended to.
    DynString& same = (x += 2.5);
    EXPECT_EQ(&same, &x);
    EXPECT_STREQ(x.cStr(), "x2.5");
}

}  // namespace
