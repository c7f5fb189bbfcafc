#include "sim/fixed_paths.h"

#include <sys/stat.h>

#include <cstring>

namespace sim {

namespace {

bool IsUnder(const char* path, const char* folder) {
    size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && (path[n] == '\0' || path[n] == '/');
}

void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) break;
    }
}

}  // namespace

std::string HostPathFor(const std::string& root, const char* path) {
    if (path == nullptr) return std::string();
    if (!IsUnder(path, "/mnt/sd") && std::strcmp(path, "/etc/pointercal") != 0 &&
        !IsUnder(path, "/usr/vo2v"))
        return path;
    for (const char* folder : {"/mnt/sd", "/etc", "/usr/vo2v"}) MakeFolders(root + folder);
    return root + path;
}

}  // namespace sim
