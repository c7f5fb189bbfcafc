/*
 * Shows a modal box of text lines over the saved screen, with a centred row of option buttons, and
 * returns the index of the chosen option. LayOutButtons fills QrnListItems with each button's left
 * and right x. The loop then redraws the box, buttons and lines every frame before reading the
 * pointer and the stick edges.
 */
#include "game/qrn_list_dialog.h"

#include "core/frame_commands.h"
#include "core/maths_functions.h"
#include "core/number_conversion.h"
#include "core/string_functions.h"
#include "game/qrn_font.h"
#include "game/qrn_keys.h"
#include "game/qrn_screen_save.h"
#include "game/qrn_widgets.h"
#include "graphics/drawing_commands.h"
#include "platform/input_commands.h"

TypedArray<QrnListItem> QrnListItems;

namespace {

constexpr double ButtonGap = 5;
constexpr double ButtonHeight = 18;

// The same width DrawButton gives a button: 5 px on each side plus 6 per character.
double ButtonWidth(const DynString& caption) { return 10 + 6 * LEN(caption); }

void LayOutButtons(TypedArray<DynString>& options) {
    const int n = options.dim0;
    QrnListItems.dim(n);
    double span = ButtonGap * (n - 1);
    for (int i = 0; i < n; ++i) span += ButtonWidth(*options.at(i));
    // Centres the row within 319: options "Yes" and "No" are 28 and 22 wide, giving a span of 55
    // and a left edge of 132.
    double left = (319 - span) / 2;
    for (int i = 0; i < n; ++i) {
        QrnListItem& item = *QrnListItems.at(i);
        item.left = left;
        item.caption = *options.at(i);
        item.right = item.left + ButtonWidth(item.caption);
        left = item.right + ButtonGap;
    }
}

bool WentDown(double code) { return *QrnKeyState.at(TruncateToInt(code)) == 2; }

}  // namespace

double QrnSelectFromList(TypedArray<DynString>& lines, TypedArray<DynString>& options, const DynString& title,
                         double colour) {
    QrnWaitKeysReleased();
    LayOutButtons(options);
    const int n = options.dim0;
    const int m = lines.dim0;

    double longest = 0;
    for (int i = 0; i < m; ++i) {
        if (LEN(*lines.at(i)) > longest) longest = LEN(*lines.at(i));
    }
    // Sizes the box to the longest line plus 5 px margins, capped at full width: a 20-character
    // line gives 130, centred at left 94.5.
    double w = 6 * longest + 10;
    double left;
    if (w > 319) {
        left = 0;
        w = 319;
    } else {
        left = (319 - w) / 2;
    }
    const double right = left + w;
    // Leaves room for the title, 10 px per line and the buttons: three lines give height 90, top
    // 75 and bottom 165, with buttons at y 140.
    const double h = 10 * m + 60;
    const double top = (240 - h) / 2;
    const double bottom = top + h;

    QrnResetKeys();
    double selected = 0;
    double result = 0;
    bool running = true;
    double mx = 0, my = 0, b1 = 0, b2 = 0;
    while (running) {
        QrnUpdateKeys();
        if (QrnUsePointer == 1) {
            b1 = 0;
            READMOUSE(mx, my, b1, b2);
        }
        DRAWSPRITE(QrnGrabSprite, 0, 0);
        QrnDrawTextFieldVariant(left, top, right, bottom, title, colour);
        for (int i = 0; i < n; ++i) {
            const QrnListItem& item = *QrnListItems.at(i);
            QrnDrawButtonVariant(item.left, bottom - 25, i == selected ? 1 : 0, item.caption);
        }
        for (int i = 0; i < m; ++i) QrnPrint(*lines.at(i), left + 5, top + 20 + 10 * i, 6, 8, 0, 0, 0, 0x000000);
        FLIPSCREEN();

        // A touch needs b1 exactly 1; a 2 × 2 box at the pointer is tested against each button's
        // 18-pixel-high rectangle.
        if (QrnUsePointer == 1 && b1 == 1) {
            for (int i = 0; i < n; ++i) {
                const QrnListItem& item = *QrnListItems.at(i);
                if (BOXOVERLAP(mx, my, 2, 2, item.left, bottom - 25, ButtonWidth(item.caption), ButtonHeight) ==
                    1) {
                    result = i;
                    running = false;
                    break;
                }
            }
        }
        // Edges (state 2) move the selection one step per press, wrapping at both ends.
        if (WentDown(QrnCodeLeft)) selected = selected - 1 == -1 ? n - 1 : selected - 1;
        if (WentDown(QrnCodeRight)) selected = selected + 1 == n ? 0 : selected + 1;
        // B returns the highlighted button. This check runs after the touch test in the same
        // frame, so a B press then replaces the touched index.
        if (WentDown(QrnCodeB)) {
            result = selected;
            break;
        }
    }

    // Waits out the closing press so the caller does not read it again.
    QrnWaitKeysReleased();
    QrnResetKeys();
    if (QrnUsePointer == 1) QrnWaitMouseRelease();
    return result;
}
