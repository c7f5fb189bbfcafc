// The temporary folders of the test programs and the fuzz targets.
//
// Each process keeps all of them inside one folder of its own,
// $TMPDIR/vo2v_process_<pid>_XXXXXX (TMPDIR by default /tmp), and holds a
// lock on the file owner.lock in it (flock) for as long as it lives. The
// kernel lets the lock go however the process ends: normally, through
// _Exit, a signal or a crash. Every process removes its own folder when it
// ends normally, and when it starts it removes the folders whose lock it can
// take, those of processes that are gone; a folder whose lock is held, a
// live process's, is never touched. Many processes may run side by side
// (CTest's parallel runs, several suites of the same user): none waits for
// another, and only the user's own folders are looked at.
#pragma once

#include <string>

// The folder for temporary files: $TMPDIR, or /tmp when it is not set; made
// absolute.
std::string TempFilesRoot();

// Removes from `root` the process folders of processes that are gone.
void SweepEndedProcessFolders(const std::string& root);

// A process folder made in `root` and locked for the object's life; the
// folder goes with the object (in the process that made it, not in a child
// forked from it). Its path is empty when it cannot be made.
class OwnedProcessFolder {
public:
    explicit OwnedProcessFolder(const std::string& root);
    ~OwnedProcessFolder();
    OwnedProcessFolder(const OwnedProcessFolder&) = delete;
    OwnedProcessFolder& operator=(const OwnedProcessFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int lock_ = -1;
    int owner_ = 0;
};

// This process's folder under TempFilesRoot(): made, after a sweep of the
// ended processes' folders, on first use and removed when the process ends
// normally. Empty when it cannot be made.
const std::string& ProcessTempFolder();

// A new empty folder <prefix>_XXXXXX in the process's folder; its path, or
// an empty string when it cannot be made.
std::string MakeTempFolder(const std::string& prefix);

// Removes the folder and everything in it (symbolic links are removed, not
// followed; folders without write or search permission are opened up
// first); false when something stays.
bool RemoveFolder(const std::string& path);
