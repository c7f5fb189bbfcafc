// BASIC commands that reach the operating system directly: a shell command,
// the working directory, a line on the console; and the movie commands,
// which have no function on this hand-held.
#pragma once

#include "core/dyn_string.h"

// Runs cmd$ with the shell; wait 0 starts it in the background. status gets
// the shell's raw wait status. Always 1.0.
double RUNSHELL(const DynString& command, double wait, double& status);
// 1.0 when the working directory became path$, else 0.0.
double CHANGEDIR(const DynString& path);
void PRINTCONSOLE(const DynString& text);
void PLAYMOVIE(const DynString& file);
void LOOPMOVIE(const DynString& file);
double STOPMOVIE();
