#include "files/fopen_case.h"

#include <dirent.h>
#include <strings.h>

#include <cstring>
#include <string>

FILE* fopen_case(const char* name, const char* mode) {
    if (FILE* probe = fopen(name, "rb")) {
        fclose(probe);
        if (FILE* file = fopen(name, mode)) return file;
    }
    printf("fopen(\"%s\", \"rb\") failed. Mode is %s\n", name, mode);

    std::string directory = ".";
    std::string fileName = name;
    bool hasDirectory = false;
    if (const char* slash = strrchr(name, '/')) {
        puts("internal error: relative pathname and non-matching case sensitivity");
        directory.assign(name, slash - name);
        fileName = slash + 1;
        hasDirectory = true;
    }

    std::string match;
    if (DIR* dir = opendir(directory.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, fileName.c_str()) == 0) {
                match = entry->d_name;
                break;
            }
        }
        closedir(dir);
    } else {
        printf("cannot read directory %s - watch case sensitivity for directory names!\n",
               directory.c_str());
    }

    if (!match.empty()) {
        const std::string path = hasDirectory ? directory + "/" + match : match;
        FILE* file = fopen(path.c_str(), mode);
        printf("can open(\"%s\", \"%s\") luckily\n", path.c_str(), mode);
        return file;
    }

    puts("fopen_case - bailing out");
    if (strchr(mode, 'w') || strchr(mode, 'a')) {
        FILE* file = fopen(name, mode);
        printf("ok, write mode - simply fopen now (%d)\n", file ? 1 : 0);
        return file;
    }
    return nullptr;
}
