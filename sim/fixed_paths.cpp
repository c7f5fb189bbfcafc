/*
 * HostPathFor moves the device's fixed paths under a host root, making the root's three folders
 * first through MakeFolderPath, which creates each leading part of a path in turn.
 */
#include "sim/fixed_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// The match must end at a slash or the string's end, so "/mnt/sdcard" is not under "/mnt/sd".
bool IsUnder(const char* path, const char* folder) {
    size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

}  // namespace

bool MakeFolderPath(const std::string& path, std::string* cause) {
    int error = 0;
    // Starts at 1 so a leading slash gives no empty prefix. At npos, substr takes the whole path.
    // Only the last mkdir's error is kept.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        error = mkdir(path.substr(0, slash).c_str(), 0755) == 0 ? 0 : errno;
        if (slash == std::string::npos) break;
    }
    struct stat found;
    if (stat(path.c_str(), &found) == 0 && S_ISDIR(found.st_mode)) return true;
    // A file in the way says so; a folder that could not be made, why not.
    if (cause != nullptr) *cause = std::strerror(error == EEXIST || error == 0 ? ENOTDIR : error);
    return false;
}

std::string HostPathFor(const std::string& root, const char* path) {
    if (path == nullptr) return std::string();
    if (!IsUnder(path, "/mnt/sd") && std::strcmp(path, "/etc/pointercal") != 0 &&
        !IsUnder(path, "/usr/vo2v"))
        return path;
    // The results are not checked here.
    for (const char* folder : {"/mnt/sd", "/etc", "/usr/vo2v"}) MakeFolderPath(root + folder, nullptr);
    return root + path;
}

}  // namespace sim
