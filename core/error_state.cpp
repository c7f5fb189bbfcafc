#include "core/error_state.h"

double ErrorValue = 0;
double ErrorLine = 0;
double CurrentLine = 0;
double CurrentFile = 0;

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

void FailWithError(double code) {
    SetError(code);
    EndProgram();
}
