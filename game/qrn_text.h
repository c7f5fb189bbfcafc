// Text routines of the routine collection. Positions are 0-based; every
// routine returns a new text or number and leaves its arguments unchanged.
#pragma once

#include "core/dyn_string.h"

// The amount QrnEncode$ moves every character code up (and QrnDecode$ down).
constexpr double QrnCodeShift = 3;

// b$ when flag is not 0, else a$.
DynString QrnChoose_S(const DynString& a, const DynString& b, double flag);
// The text joined once for each i = 1, 2, ... while i <= n.
DynString QrnRepeat_S(const DynString& text, double n);
DynString QrnString_S(double n, const DynString& text);
// The text with (width - length) / 2 blanks (truncated) on each side, or one
// blank on each side when it is not shorter than width.
DynString QrnCentre_S(const DynString& text, double width);
// The number text of value lengthened with "0"s to width: in front when left
// is 1, behind otherwise. A minus sign stays where the number text has it.
DynString QrnZeroPad_S(double value, double width, double left);
// Without leading blanks (code 32 only).
DynString QrnTrimLeft_S(const DynString& text);
// The piece in place of the character at pos.
DynString QrnInsert_S(const DynString& text, double pos, const DynString& piece);
// The characters in reverse order, each code moved up (down) by
// QrnCodeShift; CHR$ keeps the low 8 bits and drops a code of 0.
DynString QrnEncode_S(const DynString& text);
DynString QrnDecode_S(const DynString& text);
// 1 when a 2 × 2 box at the point touches or overlaps the box, else 0.
double QrnPointBoxTest(double px, double py, double bx, double by, double bw, double bh);
double QrnTrue();
