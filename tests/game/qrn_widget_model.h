// How buttons and text fields of both styles should look, drawn on a
// canvas from their tables of colours: the expected side of the widget,
// keyboard and list dialog tests.
#pragma once

#include <string>

#include "tests/game/qrn_canvas.h"

namespace qrn {

struct ButtonLook {
    double panels[3][2];  // P1, P2, P3 as (top-left, bottom-right)
    double face, frame;
    bool dotted;
    double dots, text;
};

inline const ButtonLook& LookOf(bool firstStyle, int state) {
    static const ButtonLook first[5] = {
        {{{0xFFFFFF, 0x969696}, {0xFFFFFF, 0x969696}, {0xFFFFFF, 0x969696}}, 0xC8C8C8, 0, false, 0, 0},
        {{{0x969696, 0xFFFFFF}, {0x969696, 0xFFFFFF}, {0x969696, 0xFFFFFF}}, 0xC8C8C8, 0, true, 0, 0},
        {{{0xFFFFFF, 0x969696}, {0xFFFFFF, 0x969696}, {0xFFFFFF, 0x969696}}, 0xCCCCCC, 0, false, 0, 0},
        {{{0xFFFFFF, 0x969696}, {0xE5E5E5, 0x969696}, {0xCCCCCC, 0x969696}}, 0xCCCCCC, 0xBAC7C9, false, 0, 0x92A1A1},
        {{{0xFFFFFF, 0x999999}, {0xE5E5E5, 0xB2B2B2}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0xBAC7C9, true, 0x283C50,
         0x92A1A1},
    };
    static const ButtonLook second[5] = {
        {{{0xFFFFFF, 0x999999}, {0xE5E5E5, 0xB2B2B2}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0, false, 0, 0},
        {{{0x00CAFF, 0x02B6E7}, {0x00CAFF, 0x02B6E7}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0, true, 0x283C50, 0},
        {{{0xFFFFFF, 0x999999}, {0xE5E5E5, 0xB2B2B2}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0, false, 0, 0},
        {{{0xFFFFFF, 0x999999}, {0xE5E5E5, 0xB2B2B2}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0xBAC7C9, false, 0, 0x92A1A1},
        {{{0xFFFFFF, 0x999999}, {0xE5E5E5, 0xB2B2B2}, {0xCCCCCC, 0xCCCCCC}}, 0xCCCCCC, 0xBAC7C9, true, 0x283C50,
         0x92A1A1},
    };
    return (firstStyle ? first : second)[state];
}

// A button at (x, y) in state 0..4, 10 + 6 pixels a character wide and 18
// high, with a frame of cut corners.
inline void Button(Canvas& c, bool firstStyle, double x, double y, int state, const std::string& caption) {
    const ButtonLook& look = LookOf(firstStyle, state);
    const double x2 = x + 10 + 6.0 * caption.size();
    const double y2 = y + 18;
    for (int k = 1; k <= 3; ++k) {
        c.panel(x + k, y + k, x2 - k, y2 - k, look.panels[k - 1][0], look.panels[k - 1][1], look.face);
    }
    c.line(x + 2, y, x2 - 2, y, look.frame);
    c.line(x, y + 2, x, y2 - 2, look.frame);
    c.line(x2, y + 2, x2, y2 - 2, look.frame);
    c.line(x + 2, y2, x2 - 2, y2, look.frame);
    c.plot(x + 1, y + 1, look.frame);
    c.plot(x + 1, y2 - 1, look.frame);
    c.plot(x2 - 1, y + 1, look.frame);
    c.plot(x2 - 1, y2 - 1, look.frame);
    if (look.dotted) {
        for (double i = x + 2; i <= x2 - 2; i += 3) {
            c.plot(i, y + 2, look.dots);
            c.plot(i, y2 - 2, look.dots);
        }
        for (double j = y + 2; j <= y2 - 2; j += 3) {
            c.plot(x + 2, j, look.dots);
            c.plot(x2 - 2, j, look.dots);
        }
    }
    const int pressed = state == 1 ? 1 : 0;
    c.text(caption, x + 5 + pressed, y + 6 + pressed, 1, 1, look.text);
}

// A framed field filled with colour; a title band over an inner box when
// the text is not empty; the text blue with a black shadow.
inline void TextField(Canvas& c, bool firstStyle, double x1, double y1, double x2, double y2,
                      const std::string& text, double colour) {
    const double light = firstStyle ? 0xFFFFFF : 0x00CAFF;
    const double dark = firstStyle ? 0x000000 : 0x02B6E7;
    c.rect(x1, y1, x2 - x1, y2 - y1, colour);
    c.panel(x1, y1, x2, y2, 0, 0, colour);
    c.panel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, light, dark, colour);
    c.panel(x1 + 2, y1 + 2, x2 - 2, y2 - 2, light, dark, colour);
    const double inner = text.empty() ? y1 + 3 : y1 + 13;
    if (!text.empty()) c.rect(x1 + 1, y1 + 3, x2 - 3 - x1, 10, light);
    c.line(x1 + 3, inner, x2 - 3, inner, 0);
    c.line(x2 - 3, inner, x2 - 3, y2 - 3, 0);
    c.line(x1 + 3, y2 - 3, x2 - 3, y2 - 3, 0);
    c.line(x1 + 3, inner, x1 + 3, y2 - 3, 0);
    c.text(text, x1 + 4, y1 + 4, 1, 1, 0);
    c.text(text, x1 + 3, y1 + 3, 1, 1, 0xFF0000);
}

}  // namespace qrn
