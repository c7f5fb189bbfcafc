/*
 * Implements file-name matching and the working-directory commands over POSIX calls. LISTFILES
 * reads the working directory with readdir, sorts each entry into directories or files with
 * IsDirectory, and keeps a file only when WildcardMatch accepts it.
 */
#include "files/directory_commands.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/grow_array.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

bool WildcardMatch(const char* pattern, const char* name) {
    const char* restart = nullptr;
    const char* anchor = nullptr;
    while (*name) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (*pattern == '\0') return true;
            // The pattern after a '*' and the current name position are saved; a later mismatch
            // restarts there with the star covering one more character, so "*.txt" against
            // "a.b.txt" fails at the first '.' and matches from the second.
            restart = pattern;
            anchor = name;
            continue;
        }
        const bool match =
            *pattern != '\0' && (*pattern == '?' ? *name != '.' : Lower(*pattern) == Lower(*name));
        if (match) {
            ++pattern;
            ++name;
            continue;
        }
        if (!restart) return false;
        name = ++anchor;
        pattern = restart;
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

bool IsDirectory(const char* path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void DELETEFILE(const DynString& file) { remove(file.cStr()); }

DynString CURRENTDIR_S() {
    // Any length of path: the buffer grows until getcwd fits.
    std::string path(256, '\0');
    // On ERANGE the buffer doubles, 256 then 512 and so on; any other error gives the empty text.
    while (!getcwd(&path[0], path.size())) {
        if (errno != ERANGE) return DynString("");
        path.resize(path.size() * 2);
    }
    // getcwd ends the path with a NUL, and the string is cut there.
    path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.back() != '/') path += '/';
    return DynString(path.c_str());
}

double LISTFILES(const DynString& pattern, TypedArray<DynString>& list) {
    GrowArray<DynString> directories(128, 512);
    GrowArray<DynString> files(128, 512);
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            // Directories are listed whatever the pattern, the "." and ".." that readdir gives
            // included.
            if (IsDirectory(entry->d_name))
                directories.append(DynString(entry->d_name));
            else if (WildcardMatch(pattern.cStr(), entry->d_name))
                files.append(DynString(entry->d_name));
        }
        closedir(dir);
    }
    const int d = directories.count;
    const int f = files.count;
    list.dim(double(d + f));
    for (int k = 0; k < d; ++k) *list.at(k) = directories.data[k];
    for (int k = 0; k < f; ++k) *list.at(d + k) = files.data[k];
    // 3 files and 2 directories give 3 + 65,536 * 2 = 131,075; a directory that cannot be opened
    // gives 0.
    return f + 65536.0 * d;
}
