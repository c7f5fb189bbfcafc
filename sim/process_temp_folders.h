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
// another, and only the user's own folders are looked at. A folder whose
// lock is not a regular file is left alone.
//
// A process that cannot make its folder (TMPDIR missing, read-only or full)
// ends as it starts, with a line naming TMPDIR and the cause (exit code 2),
// before it has made anything anywhere.
#pragma once

#include <string>

// The folder for temporary files: $TMPDIR, or /tmp when it is not set; made
// absolute.
std::string TempFilesRoot();

// Removes from `root` the process folders of processes that are gone.
void SweepEndedProcessFolders(const std::string& root);

// Ends the process with exit code 2 and one line on standard error that
// names TMPDIR, its value and `error`, the cause a folder for temporary files
// could not be made there.
[[noreturn]] void EndForUnusableTempFiles(int error);

// A process folder made in `root` and locked for the object's life; the
// folder goes with the object (in the process that made it, not in a child
// forked from it). Its path is empty when it cannot be made; `error` then
// tells why.
class OwnedProcessFolder {
public:
    explicit OwnedProcessFolder(const std::string& root);
    ~OwnedProcessFolder();
    OwnedProcessFolder(const OwnedProcessFolder&) = delete;
    OwnedProcessFolder& operator=(const OwnedProcessFolder&) = delete;

    const std::string& path() const { return path_; }
    int error() const { return error_; }

private:
    std::string path_;
    int error_ = 0;
    int lock_ = -1;
    int owner_ = 0;
};

// This process's folder under TempFilesRoot(): made, after a sweep of the
// ended processes' folders, as the process starts and removed when it ends
// normally. Never empty: where it cannot be made, the process ends
// (EndForUnusableTempFiles).
const std::string& ProcessTempFolder();

// A new empty folder <prefix>_XXXXXX in the process's folder; its path, or
// an empty string when it cannot be made.
std::string MakeTempFolder(const std::string& prefix);

// Removes the folder and everything in it; false when something stays.
// Symbolic links are removed, not followed; folders are opened without
// following a link, and those without read, write or search permission for
// their owner are opened up first, through that descriptor: nothing outside
// the folder changes, whatever another user swaps in it meanwhile.
bool RemoveFolder(const std::string& path);
