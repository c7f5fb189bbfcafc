#include "sim/process_temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

const char kFolderPrefix[] = "vo2v_process_";
const char kLockName[] = "owner.lock";
// A process folder gets its lock file (made beside it and renamed in place)
// right after the folder itself. One without it is only being made, unless
// it is older than this: then its maker ended in between.
const time_t kUnlockedFolderAgeSeconds = 60;

// Removes everything in the folder open as `folder` (the descriptor is
// taken over); false when something stays.
bool RemoveEntries(int folder) {
    DIR* dir = fdopendir(folder);
    if (dir == nullptr) {
        close(folder);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    bool removed = true;
    const int at = dirfd(dir);
    for (const std::string& name : names) {
        struct stat status;
        if (fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) removed = false;
            continue;
        }
        int flags = 0;
        if (S_ISDIR(status.st_mode)) {
            if ((status.st_mode & S_IRWXU) != S_IRWXU) fchmodat(at, name.c_str(), S_IRWXU, 0);
            const int inner = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0 || !RemoveEntries(inner)) removed = false;
            flags = AT_REMOVEDIR;
        }
        if (unlinkat(at, name.c_str(), flags) != 0 && errno != ENOENT) removed = false;
    }
    closedir(dir);
    return removed;
}

// The root for temporary files, once the folders of the processes that are
// gone have been swept from it: done once a process, as it starts.
const std::string& SweptTempFilesRoot() {
    static const std::string root = [] {
        std::string found = TempFilesRoot();
        SweepEndedProcessFolders(found);
        return found;
    }();
    return root;
}

const bool kSweptAtStart = !SweptTempFilesRoot().empty();

}  // namespace

std::string TempFilesRoot() {
    const char* given = std::getenv("TMPDIR");
    std::string root = given != nullptr && given[0] != '\0' ? given : "/tmp";
    if (root[0] != '/') {
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr) root = std::string(here) + "/" + root;
    }
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return root;
}

void SweepEndedProcessFolders(const std::string& root) {
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> folders;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, sizeof kFolderPrefix - 1, kFolderPrefix) == 0) folders.push_back(root + "/" + name);
    }
    closedir(dir);
    for (const std::string& folder : folders) {
        struct stat status;
        if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) continue;
        const int lock = open((folder + "/" + kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0) {
            if (errno == ENOENT && std::time(nullptr) - status.st_mtime > kUnlockedFolderAgeSeconds) {
                RemoveFolder(folder);
            }
            continue;
        }
        // Held by its owner as long as the owner lives.
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) RemoveFolder(folder);
        close(lock);
    }
}

OwnedProcessFolder::OwnedProcessFolder(const std::string& root) : owner_(getpid()) {
    std::string pattern = root + "/" + kFolderPrefix + std::to_string(owner_) + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    // Others may pass through to a folder in it that a test opens to them
    // (as one run as an ordinary user), but not list it.
    chmod(pattern.c_str(), S_IRWXU | S_IXGRP | S_IXOTH);
    // Locked before it takes the name a sweep looks for, so that no sweep
    // ever finds it unlocked.
    const std::string made = pattern + "/" + kLockName + ".new";
    lock_ = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        rename(made.c_str(), (pattern + "/" + kLockName).c_str()) != 0) {
        RemoveFolder(pattern);
        return;
    }
    path_ = pattern;
}

OwnedProcessFolder::~OwnedProcessFolder() {
    if (!path_.empty() && getpid() == owner_) RemoveFolder(path_);
    if (lock_ >= 0) close(lock_);
}

const std::string& ProcessTempFolder() {
    static const OwnedProcessFolder folder(SweptTempFilesRoot());
    return folder.path();
}

std::string MakeTempFolder(const std::string& prefix) {
    const std::string& base = ProcessTempFolder();
    if (base.empty()) return "";
    std::string pattern = base + "/" + prefix + "_XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

bool RemoveFolder(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (!S_ISDIR(status.st_mode)) return unlink(path.c_str()) == 0;
    if ((status.st_mode & S_IRWXU) != S_IRWXU) chmod(path.c_str(), S_IRWXU);
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) RemoveEntries(folder);
    return rmdir(path.c_str()) == 0 || errno == ENOENT;
}
