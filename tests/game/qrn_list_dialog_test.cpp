// The list dialog driven by input scripts and touches: its layout, the
// wrapping selection, the frames it shows.
#include "game/qrn_list_dialog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/qrn_screen_save.h"
#include "graphics/drawing_commands.h"
#include "tests/game/qrn_started.h"
#include "tests/game/text_of.h"
#include "tests/game/qrn_widget_model.h"

namespace {

using qrn::Presses;
using qrn::RunScript;

// The screen fill saved before each dialog. The frames expected afterwards are built on it.
constexpr double Background = 0x305070;
constexpr double BoxColour = 0xC0C0C0;

// The array is dimensioned to the list's length before the texts are stored at 0, 1, … in order.
void Fill(TypedArray<DynString>& array, std::initializer_list<const char*> texts) {
    array.dim(static_cast<double>(texts.size()));
    int i = 0;
    for (const char* text : texts) *array.at(i++) = text;
}

class QrnListDialog : public qrn::Started {
protected:
    // Saves the plain background, which the dialog shows behind its box, then sets up two text
    // lines and three options.
    void SetUp() override {
        Started::SetUp();
        DRAWRECT(0, 0, 320, 240, Background);
        QrnSaveScreen();
        Fill(lines, {"Hello", "Goodbye"});
        Fill(options, {"Yes", "No", "Cancel"});
    }
    // Presses are spaced 100 ms apart, and the dialog's answer is the index of the chosen option.
    double choose(const std::vector<qrn::Press>& presses) {
        RunScript(Presses(presses, 100));
        return QrnSelectFromList(lines, options, "Title", BoxColour);
    }
    TypedArray<DynString> lines;
    TypedArray<DynString> options;
};

TEST_F(QrnListDialog, LaysOutTheBoxAndButtonsCentred) {
    EXPECT_EQ(choose({"B"}), 0);
    // "Yes" spans 28 pixels (10 + 6 × 3) and the buttons are 5 pixels apart. The row 106.5..212.5
    // is centred on x = 159.5, as is the box 133.5..185.5.
    const double lefts[] = {106.5, 139.5, 166.5};
    const double rights[] = {134.5, 161.5, 212.5};
    ASSERT_EQ(QrnListItems.dim0, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QrnListItems.at(i)->left, lefts[i]) << i;
        EXPECT_EQ(QrnListItems.at(i)->right, rights[i]) << i;
        EXPECT_EQ(Str(QrnListItems.at(i)->caption), Str(*options.at(i)));
    }
    // Box (133.5, 80)-(185.5, 160), buttons on y = 135, lines at x = 138.5
    // from y = 100; option 0 selected.
    qrn::Canvas want(Background);
    qrn::TextField(want, false, 133.5, 80, 185.5, 160, "Title", BoxColour);
    for (int i = 0; i < 3; ++i) qrn::Button(want, false, lefts[i], 135, i == 0 ? 1 : 0, Str(*options.at(i)));
    want.text("Hello", 138.5, 100, 1, 1, 0);
    want.text("Goodbye", 138.5, 110, 1, 1, 0);
    qrn::ExpectFrame(sim::ShownFrame(), want);
}

TEST_F(QrnListDialog, SelectionWrapsAndMovesOncePerPress) {
    EXPECT_EQ(choose({"RIGHT", "B"}), 1);
    // LEFT from option 0 wraps round to the last option, 2.
    EXPECT_EQ(choose({"LEFT", "B"}), 2);
    EXPECT_EQ(choose({"RIGHT", "RIGHT", "RIGHT", "B"}), 0);
    // Unlike the keyboard, a held direction does not repeat in this dialog.
    EXPECT_EQ(choose({{"RIGHT", 500}, "B"}), 1);  // held: one step
}

TEST_F(QrnListDialog, TouchOnAButtonChoosesIt) {
    // (180, 140) lies inside button 2, which spans x 166.5..212.5 on the button row at y = 135.
    RunScript("100 touch 180 140\n300 untouch\n");
    EXPECT_EQ(QrnSelectFromList(lines, options, "Title", BoxColour), 2);
    // Touches outside the buttons do nothing; B still answers.
    RunScript("100 touch 100 100\n200 untouch\n400 hold B\n440 hold\n");
    EXPECT_EQ(QrnSelectFromList(lines, options, "Title", BoxColour), 0);
}

TEST_F(QrnListDialog, EmptyListsAndLongLines) {
    // No options and no lines: B returns 0; a 60-pixel box, no buttons.
    TypedArray<DynString> none;
    RunScript(Presses({"B"}, 100));
    EXPECT_EQ(QrnSelectFromList(none, none, "", BoxColour), 0);
    qrn::Canvas want(Background);
    // With no lines and no options, the box is 10 pixels wide, still centred on 159.5, and 60
    // pixels tall (90..150).
    qrn::TextField(want, false, 154.5, 90, 164.5, 150, "", BoxColour);
    qrn::ExpectFrame(sim::ShownFrame(), want);

    // A 60-character line makes the box 0..319 wide; the lines start at 5.
    Fill(lines, {"123456789012345678901234567890123456789012345678901234567890"});
    Fill(options, {"Ok"});
    RunScript(Presses({"B"}, 100));
    EXPECT_EQ(QrnSelectFromList(lines, options, "Long", BoxColour), 0);
    want = qrn::Canvas(Background);
    qrn::TextField(want, false, 0, 85, 319, 155, "Long", BoxColour);
    // A single "Ok" button spans 22 pixels from 148.5, which centres it on 159.5. It is drawn in
    // state 1, the selected state.
    qrn::Button(want, false, 148.5, 130, 1, "Ok");
    want.text(Str(*lines.at(0)), 5, 105, 1, 1, 0);
    qrn::ExpectFrame(sim::ShownFrame(), want);
}

}  // namespace
