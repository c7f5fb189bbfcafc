#include "sim/process_temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// How often an entry is looked at again when something of another kind took
// its name while it was being removed.
const int kRemovalAttempts = 3;

// The folder held by `place` (a descriptor that leads to the folder itself,
// as O_PATH gives), opened to be listed and emptied; -1 when it cannot be.
// A folder that does not let its owner in, list or remove is opened up
// first. Its permissions are changed only through a descriptor to the very
// folder, never by name: the name may meanwhile lead somewhere else.
int OpenToEmpty(int place) {
    struct stat status;
    if (fstat(place, &status) != 0 || !S_ISDIR(status.st_mode)) return -1;
    int folder = openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        // Not even its owner may enter it. fchmod takes no O_PATH
        // descriptor; the descriptor's entry in /proc leads to the same
        // folder, whatever its name now leads to.
        const std::string self = "/proc/self/fd/" + std::to_string(place);
        if (chmod(self.c_str(), S_IRWXU) != 0) return -1;
        return openat(place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (folder >= 0 && (status.st_mode & S_IRWXU) != S_IRWXU) {
        // Without write or search permission its owner could not remove
        // what it holds (the superuser can anyway).
        fchmod(folder, S_IRWXU);
    }
    return folder;
}

bool RemoveEntries(int folder);

// Removes the folder held by `place`, named `name` in the folder open as
// `at`, with everything in it; false when something stays.
bool RemoveOpenFolder(int at, const char* name, int place) {
    const bool emptied = RemoveEntries(OpenToEmpty(place));
    return emptied && (unlinkat(at, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

// Removes the entry `name` of the folder open as `at`, with everything in it
// when it is a folder; a symbolic link is removed, not followed. False when
// something stays.
bool RemoveEntry(int at, const char* name) {
    for (int attempt = 0; attempt < kRemovalAttempts; ++attempt) {
        struct stat status;
        if (fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
        if (!S_ISDIR(status.st_mode)) {
            if (unlinkat(at, name, 0) == 0 || errno == ENOENT) return true;
            if (errno == EISDIR) continue;  // a folder took its name
            return false;
        }
        const int place = openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (place < 0) {
            if (errno == ENOENT) return true;
            if (errno == ENOTDIR || errno == ELOOP) continue;  // no folder any more
            return false;
        }
        const bool removed = RemoveOpenFolder(at, name, place);
        close(place);
        return removed;
    }
    return false;
}

// Removes everything in the folder open as `folder` (the descriptor is
// taken over; -1 stands for one that could not be opened); false when
// something stays.
bool RemoveEntries(int folder) {
    if (folder < 0) return false;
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
    for (const std::string& name : names) {
        if (!RemoveEntry(dirfd(dir), name.c_str())) removed = false;
    }
    closedir(dir);
    return removed;
}

// Whether the process folder held by `place` may go: its owner is gone. Its
// lock is taken into `lock` (-1 when there is none) and held until the
// caller lets it go, so that no other sweep removes it at the same time.
bool OwnerIsGone(int place, const struct stat& folder, int* lock) {
    *lock = -1;
    struct stat status;
    if (fstatat(place, kLockName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT && std::time(nullptr) - folder.st_mtime > kUnlockedFolderAgeSeconds;
    }
    // A lock that is not a regular file (a link, a FIFO, a folder) was not
    // made by the folder's owner: the folder is left alone. Opened without
    // waiting, as a FIFO put in its place meanwhile would have it wait.
    if (!S_ISREG(status.st_mode)) return false;
    *lock = openat(place, kLockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*lock < 0) return false;
    // Held by its owner as long as the owner lives.
    return fstat(*lock, &status) == 0 && S_ISREG(status.st_mode) && flock(*lock, LOCK_EX | LOCK_NB) == 0;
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

// The line that names TMPDIR, its value and `error`.
std::string UnusableTempFilesLine(int error) {
    const char* given = std::getenv("TMPDIR");
    const std::string cause = std::strerror(error);
    if (given == nullptr || given[0] == '\0') {
        return "TMPDIR is not set, and the temporary files cannot be made in " + TempFilesRoot() + ": " + cause;
    }
    return std::string("TMPDIR is \"") + given + "\"; it takes a folder the temporary files can be made in " +
           "(cannot make one in " + TempFilesRoot() + ": " + cause + ")";
}

// The process's folder is made as it starts, so that a TMPDIR that cannot
// hold it is named before anything else is done.
const bool kMadeAtStart = !ProcessTempFolder().empty();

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
        if (name.compare(0, sizeof kFolderPrefix - 1, kFolderPrefix) == 0) folders.push_back(name);
    }
    const int at = dirfd(dir);
    for (const std::string& name : folders) {
        // The folder itself, not what a link of that name leads to; from here
        // on it is reached only through this descriptor.
        const int place = openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (place < 0) continue;
        struct stat status;
        int lock = -1;
        if (fstat(place, &status) == 0 && status.st_uid == geteuid() && OwnerIsGone(place, status, &lock)) {
            RemoveOpenFolder(at, name.c_str(), place);
        }
        if (lock >= 0) close(lock);
        close(place);
    }
    closedir(dir);
}

void EndForUnusableTempFiles(int error) {
    std::fprintf(stderr, "vo2v: %s\n", UnusableTempFilesLine(error).c_str());
    std::exit(2);
}

OwnedProcessFolder::OwnedProcessFolder(const std::string& root) : owner_(getpid()) {
    std::string pattern = root + "/" + kFolderPrefix + std::to_string(owner_) + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error_ = errno;
        return;
    }
    // Others may pass through to a folder in it that a test opens to them
    // (as one run as an ordinary user), but not list it.
    chmod(pattern.c_str(), S_IRWXU | S_IXGRP | S_IXOTH);
    // Locked before it takes the name a sweep looks for, so that no sweep
    // ever finds it unlocked.
    const std::string made = pattern + "/" + kLockName + ".new";
    lock_ = open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (lock_ < 0 || flock(lock_, LOCK_EX | LOCK_NB) != 0 ||
        rename(made.c_str(), (pattern + "/" + kLockName).c_str()) != 0) {
        error_ = errno;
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
    if (folder.path().empty()) EndForUnusableTempFiles(folder.error());
    return folder.path();
}

std::string MakeTempFolder(const std::string& prefix) {
    std::string pattern = ProcessTempFolder() + "/" + prefix + "_XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

bool RemoveFolder(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    // The folder it is in needs no permission but search to be reached.
    const int at = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) return errno == ENOENT;
    const bool removed = RemoveEntry(at, name.c_str());
    close(at);
    return removed;
}
