// Work that must reach its files before the process is replaced by another
// program. A successful hand-over exec runs no at-exit handler, so a unit
// that keeps pending output (an INI file, a cached line file, open channels,
// display registers to restore) adds its flush here as well as to its at-exit
// handler. Flushes must be harmless to run twice.
#pragma once

// Adds a flush; false when the list is full. Safe during static start-up.
bool AddHandOverFlush(void (*flush)());

// Runs the flushes, the last added first (the order the process's exit would
// run their at-exit handlers), then flushes every open stdio output stream.
void RunHandOverFlushes();
