// The program's entry point: keeps the command line and starts the program.
#include "core/command_line.h"
#include "core/program_start.h"

int main(int argc, char** argv) {
    AppendCommandLineWords(argc, argv);
    StartProgram();
    return 0;
}
