/*
 * Draws bevelled buttons and framed text fields. A button's look is picked by its state from a
 * five-row table, FirstStyle for QrnDrawButton and SecondStyle for the variant. DrawButton layers
 * three inset panels, a cut-corner frame, an optional dotted focus ring and the caption. Text
 * fields use a single bevel pair, either white and black or FocusGold.
 */
#include "game/qrn_widgets.h"

#include "core/string_functions.h"
#include "game/qrn_font.h"
#include "game/qrn_shapes.h"
#include "graphics/drawing_commands.h"

namespace {

struct Bevel {
    double topLeft;
    double bottomRight;
};

// One state's colours: panels[0] is the outermost ring, face fills the panels, frame is the
// cut-corner outline, and dots is read only when dotted is set.
struct ButtonLook {
    Bevel panels[3];
    double face;
    double frame;
    bool dotted;
    double dots;
    double text;
};

constexpr Bevel RaisedGrey{0xFFFFFF, 0x969696};
constexpr Bevel SunkenGrey{0x969696, 0xFFFFFF};
constexpr Bevel SoftOuter{0xFFFFFF, 0x999999};
constexpr Bevel SoftMiddle{0xE5E5E5, 0xB2B2B2};
constexpr Bevel SoftInner{0xCCCCCC, 0xCCCCCC};
constexpr Bevel FocusGold{0x00CAFF, 0x02B6E7};
constexpr double DisabledFrame = 0xBAC7C9;
constexpr double DisabledText = 0x92A1A1;
constexpr double FocusDots = 0x283C50;

// Rows follow states 0..4; the keyboard draws 0 for a usable key, 1 for its cursor, and 3 and 4
// for the same cases when the key is restricted.
constexpr ButtonLook FirstStyle[5] = {
    {{RaisedGrey, RaisedGrey, RaisedGrey}, 0xC8C8C8, 0x000000, false, 0, 0x000000},
    {{SunkenGrey, SunkenGrey, SunkenGrey}, 0xC8C8C8, 0x000000, true, 0x000000, 0x000000},
    {{RaisedGrey, RaisedGrey, RaisedGrey}, 0xCCCCCC, 0x000000, false, 0, 0x000000},
    {{RaisedGrey, {0xE5E5E5, 0x969696}, {0xCCCCCC, 0x969696}}, 0xCCCCCC, DisabledFrame, false, 0, DisabledText},
    {{SoftOuter, SoftMiddle, SoftInner}, 0xCCCCCC, DisabledFrame, true, FocusDots, DisabledText},
};

constexpr ButtonLook SecondStyle[5] = {
    {{SoftOuter, SoftMiddle, SoftInner}, 0xCCCCCC, 0x000000, false, 0, 0x000000},
    {{FocusGold, FocusGold, SoftInner}, 0xCCCCCC, 0x000000, true, FocusDots, 0x000000},
    {{SoftOuter, SoftMiddle, SoftInner}, 0xCCCCCC, 0x000000, false, 0, 0x000000},
    {{SoftOuter, SoftMiddle, SoftInner}, 0xCCCCCC, DisabledFrame, false, 0, DisabledText},
    {{SoftOuter, SoftMiddle, SoftInner}, 0xCCCCCC, DisabledFrame, true, FocusDots, DisabledText},
};

constexpr double FocusedState = 1;

void DrawButton(const ButtonLook (&looks)[5], double x, double y, double state, const DynString& text) {
    int index = -1;
    // Only states exactly 0..4 draw anything; any other value, such as 1.5, draws nothing.
    for (int s = 0; s < 5; ++s) {
        if (state == s) index = s;
    }
    if (index < 0) return;
    const ButtonLook& look = looks[index];
    // Width is 10 plus 6 per character and height is 18: "OK" gives a 22 × 18 button, matching
    // ButtonWidth in the list dialog.
    const double x2 = x + 10 + 6 * LEN(text);
    const double y2 = y + 18;

    // Insets 1, 2 and 3: each inner panel's fill covers the previous one except its ring of edges,
    // and the frame at inset 0 is drawn afterwards.
    for (int k = 0; k < 3; ++k) {
        const double inset = k + 1;
        QrnDrawPanel(x + inset, y + inset, x2 - inset, y2 - inset, look.panels[k].topLeft,
                     look.panels[k].bottomRight, look.face);
    }
    QrnDrawRoundFrame(x, y, x2, y2, look.frame, look.frame);
    if (look.dotted) {
        // Places dots on every third pixel of a rectangle 2 px inside the edge.
        for (double i = x + 2; i <= x2 - 2; i += 3) {
            SETPIXEL(i, y + 2, look.dots);
            SETPIXEL(i, y2 - 2, look.dots);
        }
        for (double j = y + 2; j <= y2 - 2; j += 3) {
            SETPIXEL(x + 2, j, look.dots);
            SETPIXEL(x2 - 2, j, look.dots);
        }
    }
    // The focused caption moves one pixel right and down.
    const double shift = state == FocusedState ? 1 : 0;
    QrnPrint(text, x + 5 + shift, y + 6 + shift, 6, 8, 0, 0, 0, look.text);
}

void DrawTextField(double x1, double y1, double x2, double y2, const DynString& text, double colour,
                   Bevel bevel) {
    DRAWRECT(x1, y1, x2 - x1, y2 - y1, colour);
    QrnDrawBox(x1, y1, x2, y2, 0x000000);
    QrnDrawPanel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, bevel.topLeft, bevel.bottomRight, colour);
    QrnDrawPanel(x1 + 2, y1 + 2, x2 - 2, y2 - 2, bevel.topLeft, bevel.bottomRight, colour);
    // With a title, ten lines in the bevel's top-left colour form a title band, and the inner box
    // starts below it at y1 + 13.
    if (LEN(text) != 0) {
        for (int k = 0; k <= 9; ++k) DRAWLINE(x1 + 1, y1 + 3 + k, x2 - 3, y1 + 3 + k, bevel.topLeft);
        QrnDrawBox(x1 + 3, y1 + 13, x2 - 3, y2 - 3, 0x000000);
    } else {
        QrnDrawBox(x1 + 3, y1 + 3, x2 - 3, y2 - 3, 0x000000);
    }
    // The title is printed with a shadow at the band's top-left.
    QrnPrint(text, x1 + 3, y1 + 3, 6, 8, 1, 0, 0, 0xFF0000);
}

}  // namespace

double QrnDrawButton(double x, double y, double state, const DynString& text) {
    DrawButton(FirstStyle, x, y, state, text);
    return 0;
}

double QrnDrawButtonVariant(double x, double y, double state, const DynString& text) {
    DrawButton(SecondStyle, x, y, state, text);
    return 0;
}

double QrnDrawTextField(double x1, double y1, double x2, double y2, const DynString& text, double colour) {
    DrawTextField(x1, y1, x2, y2, text, colour, {0xFFFFFF, 0x000000});
    return 0;
}

double QrnDrawTextFieldVariant(double x1, double y1, double x2, double y2, const DynString& text,
                               double colour) {
    DrawTextField(x1, y1, x2, y2, text, colour, FocusGold);
    return 0;
}
