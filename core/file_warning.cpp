/*
 * Formats a file warning as one line and sends it to the installed sink, or to standard error when
 * there is no sink.
 */
#include "core/file_warning.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

FileWarningSink Sink = nullptr;

}  // namespace

void WarnAboutFile(const char* file, const char* format, ...) {
    // Message text longer than this buffer is cut short by vsnprintf.
    char text[768];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string line = std::string(program_invocation_short_name) + ": " + file + ": " + text;
    if (Sink != nullptr) {
        Sink(line);
        return;
    }
    // Pending standard output is flushed first, so the warning appears after it.
    std::fflush(stdout);
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

void SetFileWarningSink(FileWarningSink sink) { Sink = sink; }

std::string SystemCause(const char* otherwise) { return errno != 0 ? std::strerror(errno) : otherwise; }
