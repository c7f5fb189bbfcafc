#include "core/error_state.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdio>

#include "core/number_conversion.h"

double ErrorValue = 0;
double ErrorLine = 0;
double CurrentLine = 0;
double CurrentFile = 0;

namespace {

bool FailedWithError = false;
// Kept in static storage: the error may be that memory ran out.
char EndingLine[640];

// What an error code means, or null for a code the runtime has no text for.
const char* ErrorMeaning(double code) {
    if (code == kErrorFile) return "file read, write or open failed";
    if (code == kErrorArgument) return "bad argument or out of memory";
    if (code == kErrorArrayIndex) return "array index out of range or array not dimensioned";
    return nullptr;
}

void RecordEndingLine(double code, const char* doing) {
    const char* meaning = ErrorMeaning(code);
    const bool told = doing != nullptr && *doing != '\0';
    std::snprintf(EndingLine, sizeof EndingLine, "%s: runtime error %d%s%s%s%s%s", program_invocation_short_name,
                  TruncateToInt(code), meaning ? " (" : "", meaning ? meaning : "", meaning ? ")" : "",
                  told ? " " : "", told ? doing : "");
}

}  // namespace

void SetError(double code) {
    ErrorValue = code;
    ErrorLine = CurrentLine;
}

void SetSourcePosition(double file, double line) {
    CurrentFile = file;
    CurrentLine = line;
}

void END() {
    SetError(kErrorNone);
    EndProgram();
}

void FailWithError(double code, const char* doing) {
    SetError(code);
    FailedWithError = true;
    RecordEndingLine(code, doing);
    EndProgram();
}

bool EndingOnError() { return FailedWithError; }

const char* ErrorEndingLine() { return EndingLine; }
