// Where a write to a path lands when the path is a symbolic link.
#pragma once

#include <string>

// The path of the file that `path` names once the symbolic links it ends in
// are followed, link after link: `path` itself when it is no link, or names
// nothing. The file named need not exist, as with a link to a file not yet
// made. Empty, with `error` set, when no write may go through the links:
// ELOOP when they go round or run longer than the system follows, EACCES at
// a link in a shared folder that another user owns (files/shared_folder.h).
std::string LinkTarget(const std::string& path, int* error);
