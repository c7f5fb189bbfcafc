// The program's command line as the BASIC program sees it: every word the
// program was started with, its own name first, each followed by one blank.
#pragma once

#include "core/dyn_string.h"

extern DynString CommandLine;

// Appends the words in order, each followed by one blank.
void AppendCommandLineWords(int count, const char* const* words);

// COMMANDLINE$: a copy of CommandLine.
DynString COMMANDLINE_S();
