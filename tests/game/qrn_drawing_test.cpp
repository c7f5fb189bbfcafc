// Shapes, panels, buttons in every state and both text field styles, and
// the screen save, checked in shown frames.
#include <gtest/gtest.h>

#include "game/qrn_screen_save.h"
#include "game/qrn_shapes.h"
#include "game/qrn_widgets.h"
#include "tests/game/qrn_started.h"
#include "tests/game/qrn_widget_model.h"

namespace {

using qrn::Canvas;
using started::ShowFrame;

// The fill that every test starts from. Expected canvases are built on the same colour, so pixels
// a command leaves alone compare equal.
constexpr double Background = 0x305070;

// After the base set-up, paints the whole 320 × 240 screen with Background, so each test's frame
// starts from one known fill.
class QrnDrawing : public qrn::Started {
protected:
    void SetUp() override {
        Started::SetUp();
        DRAWRECT(0, 0, 320, 240, Background);
    }
};

// A box is expected as a panel whose two edge colours are both the box colour, with the interior
// left in Background. The round frame's straight edges stop two pixels short of each corner, and a
// single diagonal pixel closes each corner. The top and left edges take the first colour; the
// right and bottom edges take the second.
TEST_F(QrnDrawing, BoxPanelRoundFrameAndTriangleCorners) {
    QrnDrawBox(10, 10, 40, 30, 0x0000FF);
    QrnDrawPanel(50, 10, 90, 30, 0xFFFFFF, 0x808080, 0x00FF00);
    QrnDrawRoundFrame(100, 10, 140, 30, 0xFF0000, 0x00FFFF);
    QrnDrawTriangle(150, 10, 180, 10, 150, 30, 0xFFFFFF);

    Canvas want(Background);
    want.panel(10, 10, 40, 30, 0x0000FF, 0x0000FF, Background);
    want.panel(50, 10, 90, 30, 0xFFFFFF, 0x808080, 0x00FF00);
    want.line(102, 10, 138, 10, 0xFF0000);
    want.line(100, 12, 100, 28, 0xFF0000);
    want.line(140, 12, 140, 28, 0x00FFFF);
    want.line(102, 30, 138, 30, 0x00FFFF);
    want.plot(101, 11, 0xFF0000);
    want.plot(101, 29, 0xFF0000);
    want.plot(139, 11, 0x00FFFF);
    want.plot(139, 29, 0x00FFFF);
    // The frame is taken before the triangle's expected pixels are added, because its interior is
    // then copied out of the frame itself.
    const started::Frame frame = ShowFrame();
    // The triangle's slanted edge is the line command's own; its two
    // straight edges are checked here.
    for (int x = 150; x <= 180; ++x) want.plot(x, 10, 0xFFFFFF);
    for (int y = 10; y <= 30; ++y) want.plot(150, y, 0xFFFFFF);
    // The rectangle x 151..180, y 11..29 holds the slanted edge, so its expected pixels are copied
    // from the frame and always match; the two checks below pin the slant's ends instead.
    for (int y = 11; y < 30; ++y) {
        for (int x = 151; x <= 180; ++x) want.pixels[y * started::Width + x] = frame[y * started::Width + x];
    }
    qrn::ExpectFrame(frame, want);
    // The frame holds 16-bit values, so colours go through ColourToRgb565 before comparing. (150,
    // 30) is where the slant meets the vertical edge, and (179, 11) is one row below the slant's
    // top end at (180, 10).
    EXPECT_EQ(frame[30 * started::Width + 150], ColourToRgb565(0xFFFFFF));
    EXPECT_EQ(frame[11 * started::Width + 179], ColourToRgb565(0xFFFFFF));
}

// Each style is tried in states 0 to 4 with a two-character caption, an empty caption and a
// 40-character caption. Every result is compared with the model's Button on the same canvas.
TEST_F(QrnDrawing, ButtonsOfBothStylesInEveryState) {
    for (bool firstStyle : {true, false}) {
        for (int state = 0; state <= 4; ++state) {
            SCOPED_TRACE(testing::Message() << (firstStyle ? "first" : "second") << " style, state " << state);
            // Cleared on every pass so that the previous state's pixels cannot survive into this
            // comparison.
            DRAWRECT(0, 0, 320, 240, Background);
            const auto draw = firstStyle ? QrnDrawButton : QrnDrawButtonVariant;
            draw(10, 20, state, "Ok");
            draw(60, 20, state, "");
            draw(10, 60, state, "A forty character caption for the width");
            Canvas want(Background);
            qrn::Button(want, firstStyle, 10, 20, state, "Ok");
            qrn::Button(want, firstStyle, 60, 20, state, "");
            qrn::Button(want, firstStyle, 10, 60, state, "A forty character caption for the width");
            const started::Frame frame = ShowFrame();
            qrn::ExpectFrame(frame, want);

            // The two-character button covers x 10..32 and y 20..38.
            int left = 320, right = -1, top = 240, bottom = -1;
            // Only the 50 × 50 corner is scanned, so the buttons at x = 60 and y = 60 stay out of
            // the bounding box.
            for (int y = 0; y < 50; ++y) {
                for (int x = 0; x < 50; ++x) {
                    if (frame[y * started::Width + x] == ColourToRgb565(Background)) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
            EXPECT_EQ(left, 10);
            EXPECT_EQ(right, 32);
            EXPECT_EQ(top, 20);
            EXPECT_EQ(bottom, 38);
        }
    }
}

TEST_F(QrnDrawing, FocusDotsRunOnTheSecondPanelEveryThirdPixel) {
    QrnDrawButton(10, 20, 1, "Ok");
    const started::Frame frame = ShowFrame();
    const uint16_t black = 0;
    // Dots fall at x = 12, 15, … 30, seven per row. The pixel right after each dot is not black,
    // so the dots are not a solid line.
    for (int x = 12; x <= 30; x += 3) {
        EXPECT_EQ(frame[22 * started::Width + x], black) << x;
        EXPECT_EQ(frame[36 * started::Width + x], black) << x;
        EXPECT_NE(frame[22 * started::Width + x + 1], black) << x + 1;
    }
    for (int y = 22; y <= 34; y += 3) {
        EXPECT_EQ(frame[y * started::Width + 12], black) << y;
        EXPECT_EQ(frame[y * started::Width + 30], black) << y;
    }
}

TEST_F(QrnDrawing, OtherButtonStatesDrawNothing) {
    // None of these states draws anything, so a fractional state such as 0.5 or 3.999 is not taken
    // as a nearby whole state.
    for (double state : {5.0, -1.0, 0.5, 3.999}) {
        QrnDrawButton(10, 20, state, "Ok");
        QrnDrawButtonVariant(10, 60, state, "Ok");
    }
    qrn::ExpectFrame(ShowFrame(), Canvas(Background));
}

TEST_F(QrnDrawing, TextFieldsOfBothStylesWithAndWithoutTitle) {
    QrnDrawTextField(10, 10, 150, 100, "Title", 0x808080);
    QrnDrawTextField(160, 10, 300, 100, "", 0xFFFFFF);
    QrnDrawTextFieldVariant(10, 110, 150, 200, "Names", 0x0000FF);
    QrnDrawTextFieldVariant(160, 110, 300, 200, "", 0x00FF00);
    Canvas want(Background);
    qrn::TextField(want, true, 10, 10, 150, 100, "Title", 0x808080);
    qrn::TextField(want, true, 160, 10, 300, 100, "", 0xFFFFFF);
    qrn::TextField(want, false, 10, 110, 150, 200, "Names", 0x0000FF);
    qrn::TextField(want, false, 160, 110, 300, 200, "", 0x00FF00);
    const started::Frame frame = ShowFrame();
    qrn::ExpectFrame(frame, want);
    // The band's rows y1 + 3 to y1 + 12 in the light colour, the inner box
    // from y1 + 13; without a title the inner box starts at y1 + 3.
    EXPECT_EQ(frame[22 * started::Width + 100], ColourToRgb565(0xFFFFFF));
    // Row 23 is y1 + 13, the first row of the titled field's inner box, which reads as 0 in the
    // frame.
    EXPECT_EQ(frame[23 * started::Width + 100], 0);
    EXPECT_EQ(frame[13 * started::Width + 200], 0);
}

TEST_F(QrnDrawing, EllipseOutlinesAndFills) {
    // The outline takes a centre and two radii, while the fill's expected pixels sit in the box
    // from (x, y) to (x + width, y + height). For example, (10, 10, 8, 4) spans x 10..18 and y
    // 10..14.
    QrnDrawEllipse(100, 100, 3, 2, 0xFFFFFF);
    QrnDrawEllipse(150, 100, 0, 3, 0xFFFFFF);  // the vertical axis only
    QrnDrawEllipse(200, 100, 4, 0, 0xFFFFFF);  // the start points only
    QrnFillEllipse(10, 10, 8, 4, 0x00FF00);
    QrnFillEllipse(10, 30, 8, 0, 0x00FF00);    // flat: its middle line
    QrnFillEllipse(10, 50, 8, -4, 0x00FF00);   // nothing

    Canvas want(Background);
    for (int sx : {-1, 1}) {
        for (int sy : {-1, 1}) {
            // Mirroring over both signs plots the on-axis points twice in the same colour, which
            // is harmless.
            for (auto p : {std::pair{0, 2}, {1, 2}, {2, 1}, {3, 0}}) want.plot(100 + sx * p.first, 100 + sy * p.second, 0xFFFFFF);
        }
    }
    want.line(150, 97, 150, 103, 0xFFFFFF);
    want.plot(200, 100, 0xFFFFFF);
    want.plot(14, 10, 0x00FF00);
    want.line(10, 11, 17, 11, 0x00FF00);
    want.line(10, 12, 18, 12, 0x00FF00);
    want.line(10, 13, 17, 13, 0x00FF00);
    want.plot(14, 14, 0x00FF00);
    want.line(10, 30, 18, 30, 0x00FF00);
    qrn::ExpectFrame(ShowFrame(), want);
}

TEST(QrnColours, SplitColourGivesTheThreeBytes) {
    double r = -1, g = -1, b = -1;
    QrnSplitColour(0x123456, r, g, b);
    // The lowest byte goes to r and the highest to b.
    EXPECT_EQ(r, 0x56);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x12);
    QrnSplitColour(0xFFFFFF, r, g, b);
    EXPECT_EQ(r + g + b, 3 * 255);
}

TEST_F(QrnDrawing, RestoreShowsTheLastSavedScreen) {
    QrnDrawPanel(10, 10, 60, 60, 0xFFFFFF, 0, 0x00FF00);
    QrnSaveScreen();
    DRAWRECT(0, 0, 320, 240, 0x000000);
    QrnDrawBox(100, 100, 200, 150, 0xFFFFFF);
    QrnSaveScreen();  // replaces the first
    DRAWRECT(0, 0, 320, 240, 0x0000FF);
    // Only the second save is restored: the black fill with the box. Neither the first panel nor
    // the blue fill drawn after the save appears.
    QrnRestoreScreen();
    Canvas want(0x000000);
    // The box is only an outline, so its interior keeps the black of the saved screen.
    want.panel(100, 100, 200, 150, 0xFFFFFF, 0xFFFFFF, 0x000000);
    qrn::ExpectFrame(ShowFrame(), want);
}

}  // namespace
