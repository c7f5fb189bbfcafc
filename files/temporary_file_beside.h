// A new file beside another, under a name no one else uses: for a file that
// is written whole first and then renamed over the one it replaces, so that
// two writers in one folder never share the new file.
#pragma once

#include <sys/types.h>

#include <string>

// Creates a new file in the folder of `target`, named ".<target's name>.<eight
// random letters>" (hidden, and telling whose copy it is should it ever be
// left behind), with `mode` before the umask. The creation is exclusive: never
// an existing entry, nor a file a link points at. Returns the descriptor, open
// for writing, and sets `path`; -1 with errno set (and `path` empty) when no
// such file could be made.
int CreateTemporaryFileBeside(const std::string& target, std::string& path, mode_t mode = 0666);
