/*
 * Finds where the running executable lives and makes that the working directory.
 * FindExecutableDirectory tries the /proc link first, then the "_" variable, then "./". It hands
 * the result to CutToDirectory, which drops the last path component.
 */
#include "core/executable_directory.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

bool IsSeparator(int c) { return c == '/' || c == '\\'; }

// The longest link name read from /proc.
constexpr uint32_t kLinkMax = 512;

}  // namespace

void CutToDirectory(DynString& path) {
    // The loop stops before index 0, so a leading separator is handled below. Example:
    // "/opt/app/run" becomes "/opt/app".
    for (int i = static_cast<int>(path.length) - 1; i > 0; --i) {
        if (IsSeparator(path.charAt(i))) {
            path.truncateAt(i);
            return;
        }
    }
    // Directly under the root: the directory is the root itself.
    if (path.length > 1 && IsSeparator(path.charAt(0))) path.truncateAt(1);
}

DynString FindExecutableDirectory() {
    std::puts("get pid");
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", static_cast<int>(getpid()));
    std::puts("read link");

    DynString path;
    // buffer gives kLinkMax + 1 bytes, which leaves room for the terminator that readlink does not
    // write.
    char* text = path.buffer(kLinkMax);
    const ssize_t read = readlink(link, text, kLinkMax);
    if (read >= 0) {
        text[read] = '\0';
        path.recountLength();
        std::printf("exepath via /proc/ = %s\n", path.cStr());
    } else {
        std::puts("exepath via /proc/ failed");
        const char* underscore = std::getenv("_");
        char resolved[PATH_MAX];
        if (underscore && realpath(underscore, resolved) && underscore[0] != '\0') {
            std::printf("getenv(\"_\") returns: %s\n", resolved);
            path = resolved;
        } else {
            std::puts("exepath totally failed");
            path = "./";
        }
    }

    CutToDirectory(path);
    // A failed chdir is only printed; the directory is returned either way.
    const bool changed = chdir(path.cStr()) == 0;
    std::printf("chdir(\"%s\") = %d\n", path.cStr(), changed ? 1 : 0);
    return path;
}
