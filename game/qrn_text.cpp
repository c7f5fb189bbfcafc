/*
 * String helpers built on LEN, MID$, CHR$ and ASC, plus a point-in-box test.
 */
#include "game/qrn_text.h"

#include <cmath>

#include "core/maths_functions.h"
#include "core/string_functions.h"
#include "core/string_operators.h"

DynString QrnChoose_S(const DynString& a, const DynString& b, double flag) { return flag != 0 ? b : a; }

DynString QrnRepeat_S(const DynString& text, double n) {
    DynString result;
    // n = 2.5 gives two copies; n of 0 or less gives none.
    for (double i = 1; i <= n; ++i) result += text;
    return result;
}

DynString QrnString_S(double n, const DynString& text) { return QrnRepeat_S(text, n); }

DynString QrnCentre_S(const DynString& text, double width) {
    const double length = LEN(text);
    // "ab" in width 7 gives k = 2, so the result is "  ab  ", six characters.
    const double k = length < width ? std::trunc((width - length) / 2) : 1;
    const DynString blanks = QrnRepeat_S(" ", k);
    return blanks + text + blanks;
}

DynString QrnZeroPad_S(double value, double width, double left) {
    const DynString s(value);
    if (!(LEN(s) < width)) return s;
    DynString pad;
    // Adds width minus LEN zeros: 42 with width 5 gives "00042".
    for (double i = 0; i <= width - LEN(s) - 1; ++i) pad += "0";
    return left == 1 ? pad + s : s + pad;
}

DynString QrnTrimLeft_S(const DynString& text) {
    DynString result = text;
    while (MID_S(result, 0, 1) == CHR_S(32)) result = MID_S(result, 1, LEN(result) - 1);
    return result;
}

DynString QrnInsert_S(const DynString& text, double pos, const DynString& piece) {
    const DynString head = MID_S(text, 0, pos);
    // "abcd" with pos 1 and "XY" gives head "a", tail "cd" and result "aXYcd".
    return head + piece + MID_S(text, pos + 1, LEN(text) - LEN(head) - 1);
}

namespace {

DynString ReverseShifted(const DynString& text, double shift) {
    DynString result;
    const double count = LEN(text);
    // Prepending each shifted character reverses the order: "ab" encodes to "ed", which decodes
    // back to "ab".
    for (double i = 0; i < count; ++i) result = CHR_S(ASC(MID_S(text, i, 1)) + shift) + result;
    return result;
}

}  // namespace

DynString QrnEncode_S(const DynString& text) { return ReverseShifted(text, QrnCodeShift); }

DynString QrnDecode_S(const DynString& text) { return ReverseShifted(text, -QrnCodeShift); }

double QrnPointBoxTest(double px, double py, double bx, double by, double bw, double bh) {
    return BOXOVERLAP(px, py, 2, 2, bx, by, bw, bh) == 1 ? 1 : 0;
}

double QrnTrue() { return 1; }
