// The pixel font: the font file into the glyph table, and text drawn at
// every scale, slanted, shadowed and underlined, checked in shown frames.
#include "game/qrn_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/string_functions.h"
#include "core/string_operators.h"
#include "tests/files/ends_with_error.h"
#include "tests/game/qrn_canvas.h"
#include "tests/game/qrn_started.h"
#include "tests/support/temp_dir.h"

namespace {

using qrn::Background;
using qrn::Canvas;
using started::ShowFrame;

constexpr double Ink = 0x00FFFF;

class QrnFont : public qrn::OnBackground {};

TEST_F(QrnFont, LoadsEveryCellOfTheFileInOrder) {
    FILE* file = fopen("PFont.bpa", "rb");
    ASSERT_NE(file, nullptr);
    int set = 0;
    for (int c = 0; c < 128; ++c) {
        for (int col = 0; col < 6; ++col) {
            for (int row = 0; row < 8; ++row) {
                const int byte = fgetc(file);
                ASSERT_EQ(*QrnGlyphs.at(c, col, row), byte) << c << " " << col << " " << row;
                set += byte == 1;
            }
        }
    }
    EXPECT_EQ(fgetc(file), EOF);
    fclose(file);
    EXPECT_GT(set, 500);  // a real font, not an empty file
}

TEST_F(QrnFont, ScalesCellsByWholeMultiplesOfTheCharacterBox) {
    const struct {
        double charWidth, charHeight;
        int u, s;
    } cases[] = {{6, 8, 1, 1}, {7, 9, 1, 1}, {12, 16, 2, 2}, {13, 17, 2, 2}, {18, 24, 3, 3}, {6, 16, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.charWidth << " x " << c.charHeight);
        DRAWRECT(0, 0, 320, 240, Background);
        QrnPrint("Ag", 10, 20, c.charWidth, c.charHeight, 0, 0, 0, Ink);
        Canvas want(Background);
        want.text("Ag", 10, 20, c.u, c.s, Ink);
        qrn::ExpectFrame(ShowFrame(), want);
    }
}

TEST_F(QrnFont, ShadowIsBlackOnePixelRightAndDownAtEveryScale) {
    for (double shadow : {1.0, 0.5, -3.0}) {
        DRAWRECT(0, 0, 320, 240, Background);
        QrnPrint("Hi", 30, 40, 12, 16, shadow, 0, 0, 0xFFFFFF);
        Canvas want(Background);
        want.text("Hi", 31, 41, 2, 2, 0x000000);
        want.text("Hi", 30, 40, 2, 2, 0xFFFFFF);
        qrn::ExpectFrame(ShowFrame(), want);
    }
}

// The slant moves row r by u × (4 - r / 2) pixels, fractions truncated by
// the device: 4, 3.5, 3, ... 0.5 at u = 1.
TEST_F(QrnFont, SlantShiftsRowsRightFromTheBottomUp) {
    for (int u : {1, 2}) {
        DRAWRECT(0, 0, 320, 240, Background);
        QrnPrint("Wx", 10, 50, 6 * u, 8 * u, 0, 1, 0, Ink);
        Canvas want(Background);
        for (int n = 0; n < 2; ++n) {
            const int code = n == 0 ? 'W' : 'x';
            for (int col = 0; col < 6; ++col) {
                for (int row = 0; row < 8; ++row) {
                    if (*QrnGlyphs.at(code, col, row) != 1) continue;
                    const double offset = u * (4 - row * 0.5);
                    for (int i = 0; i < u; ++i) {
                        for (int j = 0; j < u; ++j) want.plot(10 + n * 6 * u + offset + col * u + i, 50 + row * u + j, Ink);
                    }
                }
            }
        }
        qrn::ExpectFrame(ShowFrame(), want);
    }
}

TEST_F(QrnFont, UnderlineSitsAtSevenCellRowsPlusTwo) {
    // One empty row under the box at s = 1, right under it at s = 2, inside
    // the bottom cell row at s = 3.
    for (int s : {1, 2, 3}) {
        DRAWRECT(0, 0, 320, 240, Background);
        QrnPrint("ab", 40, 60, 6 * s, 8 * s, 0, 0, 1, Ink);
        Canvas want(Background);
        want.text("ab", 40, 60, s, s, Ink);
        want.line(40, 60 + 7 * s + 2, 40 + 12 * s - 1, 60 + 7 * s + 2, Ink);
        qrn::ExpectFrame(ShowFrame(), want);
    }
}

TEST_F(QrnFont, OnlyExactFlagsAndCellValuesOfOneCount) {
    // A slant of 2 and an underline of 0.5 are plain text.
    QrnPrint("Q", 10, 10, 6, 8, 0, 2, 0.5, Ink);
    // Cells holding 2 or 255 stay empty: glyph 1 has row 0 set to 1, row 1
    // to 2, row 2 to 255.
    for (int col = 0; col < 6; ++col) {
        for (int row = 0; row < 8; ++row) *QrnGlyphs.at(1, col, row) = row == 0 ? 1 : row == 1 ? 2 : row == 2 ? 255 : 0;
    }
    QrnPrint(CHR_S(1), 50, 10, 6, 8, 0, 0, 0, Ink);
    // Too narrow a box, and the empty text, draw nothing.
    QrnPrint("Q", 90, 10, 5, 8, 0, 0, 0, Ink);
    QrnPrint("Q", 90, 30, 6, 7, 0, 0, 0, Ink);
    QrnPrint("", 90, 50, 6, 8, 1, 0, 0, Ink);

    Canvas want(Background);
    want.text("Q", 10, 10, 1, 1, Ink);
    want.line(50, 10, 55, 10, Ink);
    qrn::ExpectFrame(ShowFrame(), want);
}

// A character with no glyph (a stored name's byte of 128 or more) is a blank
// cell: the text goes on after it, and an underline runs under it.
TEST_F(QrnFont, CodesPastTheTableAreBlankCells) {
    QrnPrint(DynString("a") + CHR_S(200) + "b" + CHR_S(255), 10, 20, 12, 16, 1, 0, 1, Ink);
    QrnPrint(CHR_S(128), 100, 100, 6, 8, 1, 1, 0, Ink);
    Canvas want(Background);
    for (double x : {10.0, 34.0}) {
        const std::string c = x == 10 ? "a" : "b";
        want.text(c, x + 1, 21, 2, 2, 0x000000);
        want.text(c, x, 20, 2, 2, Ink);
    }
    for (int n = 0; n < 4; ++n) {
        want.line(10 + 12 * n + 1, 20 + 14 + 2 + 1, 10 + 12 * n + 12, 20 + 14 + 2 + 1, 0x000000);
        want.line(10 + 12 * n, 20 + 14 + 2, 10 + 12 * n + 11, 20 + 14 + 2, Ink);
    }
    qrn::ExpectFrame(ShowFrame(), want);

    EXPECT_ENDS_WITH_ERROR((QrnGlyphs.dim(0), QrnDrawGlyph("a", 0, 0, 6, 8, 0, 0, Ink)), 9);
}

TEST_F(QrnFont, MissingOrShortFontFileEndsTheProgramWithError3) {
    const TempDir dir("qrn_font");
    EXPECT_ENDS_WITH_ERROR((void)(chdir(dir.path().c_str()) == 0 && QrnLoadFont() == 0), 3);

    FILE* file = fopen((dir / "pfont.BPA").c_str(), "wb");  // found ignoring case
    ASSERT_NE(file, nullptr);
    for (int n = 0; n < 6143; ++n) fputc(1, file);
    fclose(file);
    EXPECT_ENDS_WITH_ERROR((void)(chdir(dir.path().c_str()) == 0 && QrnLoadFont() == 0), 3);
}

// A font file of the right size whose cells hold other values than 0 and 1
// is read as it is (those cells are empty), with a warning that names it.
TEST_F(QrnFont, OddCellValuesAreKeptAndTheFileNamed) {
    const TempDir dir("qrn_font");
    FILE* file = fopen((dir / "PFont.bpa").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int n = 0; n < 6144; ++n) fputc(n % 48 == 0 ? 7 : n % 3 == 0 ? 1 : 0, file);
    fclose(file);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    testing::internal::CaptureStderr();
    QrnLoadFont();
    const std::string warned = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(*QrnGlyphs.at(0, 0, 0), 7);
    EXPECT_EQ(*QrnGlyphs.at(0, 0, 3), 1);
    EXPECT_EQ(*QrnGlyphs.at(127, 5, 7), 0);
    EXPECT_EQ(warned, "test_game: PFont.bpa: 128 of its 6144 cells hold neither 0 nor 1: the font looks damaged\n");
}

}  // namespace
