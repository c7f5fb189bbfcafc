/*
 * Opens files whose names may differ in letter case from the directory entries. fopen_case tries
 * the exact name first, then scans the path's directory with FindEntryIgnoringCase for an entry
 * that is equal ignoring case, and finally opens write or append modes under the exact name.
 * MatchCase does the same lookup silently and returns a path instead of a stream. PathParts splits
 * the path at its last slash, so only the final component is matched loosely.
 */
#include "files/fopen_case.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

// A path split into its directory ("." when it has none) and file-name part.
struct PathParts {
    std::string directory = ".";
    std::string fileName;
    bool hasDirectory = false;

    // For "dir/sub/File.txt", directory becomes "dir/sub" and fileName "File.txt"; a name with no
    // slash keeps directory "." and the whole name.
    explicit PathParts(const char* name) : fileName(name) {
        if (const char* slash = strrchr(name, '/')) {
            directory.assign(name, slash - name);
            fileName = slash + 1;
            hasDirectory = true;
        }
    }
    std::string withFileName(const std::string& entry) const {
        return hasDirectory ? directory + "/" + entry : entry;
    }
};

// The first entry of the directory whose name equals `fileName` ignoring
// case, in `match` (left empty when none does). False when the directory
// cannot be read.
bool FindEntryIgnoringCase(const PathParts& parts, std::string* match) {
    DIR* dir = opendir(parts.directory.c_str());
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, parts.fileName.c_str()) == 0) {
            *match = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return true;
}

}  // namespace

FILE* fopen_case(const char* name, const char* mode) {
    // The "rb" probe checks that the exact name exists and is readable before the real mode is
    // tried; when either open fails, control falls through to the search.
    if (FILE* probe = fopen(name, "rb")) {
        fclose(probe);
        if (FILE* file = fopen(name, mode)) return file;
    }
    printf("fopen(\"%s\", \"rb\") failed. Mode is %s\n", name, mode);

    const PathParts parts(name);
    if (parts.hasDirectory) puts("internal error: relative pathname and non-matching case sensitivity");

    std::string match;
    // An unreadable directory is only reported; match stays empty, so the search result below is
    // skipped.
    if (!FindEntryIgnoringCase(parts, &match)) {
        printf("cannot read directory %s - watch case sensitivity for directory names!\n",
               parts.directory.c_str());
    }

    if (!match.empty()) {
        const std::string path = parts.withFileName(match);
        FILE* file = fopen(path.c_str(), mode);
        printf("can open(\"%s\", \"%s\") luckily\n", path.c_str(), mode);
        return file;
    }

    puts("fopen_case - bailing out");
    // Only write or append modes fall back to the exact name, which may create the file; read
    // modes end with null.
    if (strchr(mode, 'w') || strchr(mode, 'a')) {
        FILE* file = fopen(name, mode);
        printf("ok, write mode - simply fopen now (%d)\n", file ? 1 : 0);
        return file;
    }
    return nullptr;
}

std::string MatchCase(const char* name) {
    struct stat entry;
    // lstat does not follow a link, so a link of the exact name counts as found even when its
    // target is missing.
    if (lstat(name, &entry) == 0) return name;
    const PathParts parts(name);
    std::string match;
    FindEntryIgnoringCase(parts, &match);
    return match.empty() ? std::string(name) : parts.withFileName(match);
}
