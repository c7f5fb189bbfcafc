// The runtime error state and the one path by which a failing operation ends
// the program: record a code with SetError, then call EndProgram.
#pragma once

// Error codes stored in ErrorValue.
constexpr double kErrorNone = 0;         // plain END
constexpr double kErrorFile = 3;         // a file read, write or open failed
constexpr double kErrorArgument = 7;     // bad argument or out of memory
constexpr double kErrorArrayIndex = 9;   // array index out of range, or array not dimensioned

extern double ErrorValue;   // the last error code
extern double ErrorLine;    // CurrentLine when the error was recorded
extern double CurrentLine;  // the current source line
extern double CurrentFile;  // the current source file number

// Records an error code and the current line. Does not stop the program.
void SetError(double code);

void SetSourcePosition(double file, double line);

// The ending sequence: shuts the runtime down, reports, and hands the device
// back to its menu program; when no menu program can be started it exits,
// with status 0 after END and with the error code after FailWithError. It
// runs at most once per process: a call while it runs or after it has run
// returns at once, so callers that must not go on after an error still need
// a harmless way out.
void EndProgram();

// The BASIC statement END: error code 0, then EndProgram.
void END();

// Records `code` and ends the program: the usual way a failing operation stops.
// `doing` tells what failed, as the end of the line the ending prints on the
// standard error stream, for example "while reading 7k1.lvl: Is a directory";
// null when there is nothing to tell beyond the code.
void FailWithError(double code, const char* doing = nullptr);

// Whether the program is ending through FailWithError, and the line naming
// the error ("<program>: runtime error 3 (file read, write or open failed)
// while reading 7k1.lvl"), without its line end.
bool EndingOnError();
const char* ErrorEndingLine();
