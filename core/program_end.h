// How the program ends: END and EndProgram (declared with the error state),
// the at-exit entry of the ending sequence, and RUNPROGRAM.
#pragma once

#include "core/dyn_string.h"
#include "core/error_state.h"

// Registers the at-exit entry that runs the ending sequence when the process
// exits without having run it (without a second exit). Start-up calls it
// after every static initialiser has registered its handlers.
void RegisterEndProgramAtExit();

// Shuts the runtime down and replaces the process with the program at `path`;
// when that fails, prints "failed to call: <path>" and ends through END.
void RUNPROGRAM(const DynString& path);
