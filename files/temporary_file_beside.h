// A new file beside another, under a name no one else uses: for a file that
// is written whole first and then renamed over the one it replaces, so that
// two writers in one folder never share the new file.
#pragma once

#include <sys/types.h>

#include <string>

// Creates a new file in the folder of `target`, named ".<target's
// name>.vo2v-partial-<twelve random letters>": hidden, of a form no one
// gives a file of their own, and telling whose copy it is should it ever be
// left behind. A target's name of more than 200 bytes is cut to 200 and
// followed by sixteen hex digits of a hash of the whole name. The file is
// made with `mode` before the umask. The creation is exclusive: never an
// existing entry, nor a file a link points at. Returns the descriptor, open
// for reading and writing, and sets `path`; -1 with errno set (and `path` empty) when no
// such file could be made. New files of earlier writers of the same target
// that were left behind (by a power-off or a killed program) and not written
// for an hour are removed first.
int CreateTemporaryFileBeside(const std::string& target, std::string& path, mode_t mode = 0666);

// Removes the new files CreateTemporaryFileBeside made for `target` that were
// left behind: regular files with names of exactly the form it gives that
// target's files, not written for an hour (a live writer writes far more
// often). Nothing else is touched, whatever its name.
void RemoveLeftBehindBeside(const std::string& target);
