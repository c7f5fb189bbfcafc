#include "core/file_warning.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdarg>
#include <cstdio>
#include <cstring>

void WarnAboutFile(const char* file, const char* format, ...) {
    char text[768];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, file, text);
}

std::string SystemCause(const char* otherwise) { return errno != 0 ? std::strerror(errno) : otherwise; }
