#pragma once
// Lock and side files on Linux paths, which anyone who can write their folder could otherwise
// lend a file of their choice (a link, a pipe, a second name of another file): they are made
// anew for the user alone, and an existing one is taken only when it is the user's own.

#include <filesystem>

// Whether the open file is a regular file of the effective user's with no other name.
bool IsOwnLockFile(int fd);

// Opens path for reading and writing, never through a link and never waiting: a new file is
// created exclusively with mode 0600; an existing one must pass IsOwnLockFile. -1 with errno
// set: EACCES for a file refused.
int OpenLockFile(const std::filesystem::path& path);
