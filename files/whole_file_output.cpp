/*
 * Writes a file whole under its case-matched name; finish commits it unless given up, else warns
 * with the cause and the old file's fate.
 */
#include "files/whole_file_output.h"

#include <cstdio>

#include "files/fopen_case.h"

WholeFileOutput::WholeFileOutput(const char* name) : name_(name), file_(MatchCase(name)) {
    if (file_.failed()) std::printf("can't write to file: %s\n", name);
}

bool WholeFileOutput::write(const void* bytes, size_t size) {
    return good() && file_.write(bytes, size);
}

void WholeFileOutput::giveUp(const std::string& cause) {
    if (good()) givenUp_ = cause;
}

bool WholeFileOutput::finish() {
    if (givenUp_.empty() && file_.commit()) return true;
    if (givenUp_.empty()) {
        WarnNotWritten(name_.c_str(), file_.cause(), file_.oldFileAfterFailure());
    } else {
        // Never committed, so the warning says the old file stays.
        WarnNotWritten(name_.c_str(), givenUp_);
    }
    return false;
}
