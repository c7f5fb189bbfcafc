// What a folder holds, for the temporary folders' tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <set>
#include <string>

// Uses lstat, so a symbolic link counts as existing even if its target is gone.
inline bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// Every entry except . and .., or an empty set when the folder cannot be opened.
inline std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}
