// The modal list dialog: a message box of text lines with a row of buttons,
// one per option, chosen with the stick and B or by a touch on a button.
#pragma once

#include "core/dyn_string.h"
#include "core/typed_array.h"

struct QrnListItem {
    DynString caption;  // the option's text
    double left = 0;    // x of the option's button
    double right = 0;   // x of its right edge
    double spare = 0;   // set and read by nothing
};

// The last dialog's buttons, kept until the next call.
extern TypedArray<QrnListItem> QrnListItems;

// Shows the lines (texts, first size = count) in a box titled title$ in
// colour, over the saved screen, with one button per option; returns the
// index of the option chosen. There is no cancel.
double QrnSelectFromList(TypedArray<DynString>& lines, TypedArray<DynString>& options, const DynString& title,
                         double colour);
