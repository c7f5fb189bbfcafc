#include "fuzz/support/program_end_trap.h"

// Linked with --wrap for EndProgram(): every call of the runtime's ending
// sequence comes here.
extern "C" void __wrap__Z10EndProgramv() { throw ProgramEnded{}; }
