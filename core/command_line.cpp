/*
 * Builds the command line by appending each start-up word and one blank.
 */
#include "core/command_line.h"

DynString CommandLine;

void AppendCommandLineWords(int count, const char* const* words) {
    for (int i = 0; i < count; ++i) {
        CommandLine += words[i];
        CommandLine += " ";
    }
}

DynString COMMANDLINE_S() { return CommandLine; }
