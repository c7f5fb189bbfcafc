// Push buttons and framed text fields of the routine collection, in its two
// styles. A button is as wide as its caption (10 + 6 pixels a character) and
// 18 pixels high.
#pragma once

#include "core/dyn_string.h"

// Button states: 0 normal, 1 focused (pressed in, dotted focus rectangle),
// 2 normal (the first style's lighter face), 3 disabled, 4 disabled and
// focused. Any other state draws nothing.
double QrnDrawButton(double x, double y, double state, const DynString& text);
double QrnDrawButtonVariant(double x, double y, double state, const DynString& text);
// A field filled with colour, framed and bevelled, with a title band when
// the text is not empty and the text in blue with a black shadow.
double QrnDrawTextField(double x1, double y1, double x2, double y2, const DynString& text, double colour);
double QrnDrawTextFieldVariant(double x1, double y1, double x2, double y2, const DynString& text,
                               double colour);
