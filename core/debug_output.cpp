/*
 * Defines the debug switch, zero (off) unless start-up sets it otherwise.
 */
#include "core/debug_output.h"

int DebugOutput = 0;
