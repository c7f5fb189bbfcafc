// The protection the system gives files in a shared folder: one that is
// sticky and that every user may write, as /tmp. There a user's write does
// not follow another user's symbolic link, nor open another user's file to
// replace it, unless the folder's owner owns the link or the file. Applied
// here whatever the machine's own setting is (its kernel may offer none).
#pragma once

#include <sys/types.h>

#include <string>

// Whether the entry at `path`, owned by `owner`, lies in a shared folder and
// belongs to neither the user writing (the effective user) nor the folder's
// owner: a write must then not follow it (a link) nor replace it (a file).
bool IsStrangersInSharedFolder(const std::string& path, uid_t owner);
