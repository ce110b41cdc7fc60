#pragma once
// The permissions of files and folders the layer creates. A profile on Windows keeps other
// users out, and so do these: a new file is the user's alone (0600), a new folder too (0700).
// Inside a folder of a group (one with the set-group-id bit, as an office share is set up)
// that group may read them (0640, 0750). The modes are set on the new entry as given,
// whatever the umask.

#include <sys/types.h>

#include <filesystem>

// Whether the folder (by path or by descriptor) is a group's shared folder.
bool IsGroupFolder(const std::filesystem::path& folder);
bool IsGroupFolder(int folderFd);

mode_t NewFileMode(bool inGroupFolder);
mode_t NewFolderMode(bool inGroupFolder);

// Lock and side files are never the group's: a reader could hold their locks.
constexpr mode_t kLockFileMode = 0600;
