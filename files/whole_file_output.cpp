#include "files/whole_file_output.h"

#include <cstdio>

#include "core/file_warning.h"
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
    const std::string& cause = givenUp_.empty() ? file_.cause() : givenUp_;
    WarnAboutFile(name_.c_str(), "cannot write it: %s; it stays as it was", cause.c_str());
    return false;
}
