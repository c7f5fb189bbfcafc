// The runtime's debug switch, fixed at start-up: non-zero enables the report
// printed when the program ends and a few debug prints.
#pragma once

extern int DebugOutput;
