// How the program ends: END and EndProgram (declared with the error state)
// and the at-exit entry of the ending sequence.
#pragma once

#include "core/error_state.h"

// Registers the at-exit entry that runs the ending sequence when the process
// exits without having run it (without a second exit). Start-up calls it
// after every static initialiser has registered its handlers.
void RegisterEndProgramAtExit();
