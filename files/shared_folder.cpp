/*
 * Judges an entry a stranger's by its folder's sticky and other-write bits and owner.
 */
#include "files/shared_folder.h"

#include <sys/stat.h>
#include <unistd.h>

bool IsStrangersInSharedFolder(const std::string& path, uid_t owner) {
    if (owner == ::geteuid()) return false;
    const size_t slash = path.rfind('/');
    // A bare name lies in "."; for "/x" the folder is "/".
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0) return false;
    const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
    return shared && owner != status.st_uid;
}
