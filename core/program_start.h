// The run of the whole program: settings, runtime start-up, program body, end.
#pragma once

// Fills the start-up settings, starts the runtime, clears the error state,
// runs the program body and ends the program.
void StartProgram();
