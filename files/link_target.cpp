#include "files/link_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "files/shared_folder.h"

namespace {

// As many links in a row as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

// The folder part of a path, with its closing slash; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string LinkTarget(const std::string& path, int* error) {
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        if (links == kMaxLinks) break;
        if (IsStrangersInSharedFolder(current, status.st_uid)) {
            *error = EACCES;
            return std::string();
        }
        char text[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), text, sizeof text);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof text) break;
        const std::string named(text, static_cast<size_t>(length));
        // A relative link names a path from the folder the link is in.
        current = named[0] == '/' ? named : FolderOf(current) + named;
    }
    *error = ELOOP;
    return std::string();
}
