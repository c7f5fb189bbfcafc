#include "files/unnamed_temporary_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

std::string TemporaryFolder() {
    const char* named = ::getenv("TMPDIR");
    return named != nullptr && named[0] != '\0' ? named : "/tmp";
}

int CreateUnnamedTemporaryFile() {
    const std::string folder = TemporaryFolder();
    // Where the file system or the kernel makes no file without a name, it
    // is made under a name of its own, and the name removed at once; a
    // folder that takes no file at all fails both ways.
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (unnamed >= 0) return unnamed;
    std::string pattern = folder + "/vo2v-held-XXXXXX";
    const int named = ::mkostemp(&pattern[0], O_CLOEXEC);
    if (named < 0) return -1;
    if (::unlink(pattern.c_str()) != 0) {
        const int error = errno;
        ::close(named);
        errno = error;
        return -1;
    }
    return named;
}
