#pragma once
// The system's calls on files and folders by name, with their Windows outcomes. Each returns
// false with the last error set on failure. Names are Windows paths (see PathMap.h).

#include <filesystem>
#include <string_view>

#include "platform/rtl/Types.h"

struct TFileInformation;

// Fails with ERROR_ACCESS_DENIED for a read-only file or a folder, ERROR_SHARING_VIOLATION
// while an open of the file does not share deleting.
bool DeleteFile(const String& fileName);

// Copies the data, the modification time and the DOS attributes (a read-only source gives a
// read-only copy). With failIfExists an existing target fails
// with ERROR_FILE_EXISTS; otherwise a read-only target fails with ERROR_ACCESS_DENIED, as on
// Windows. Copying a file onto itself fails with ERROR_SHARING_VIOLATION.
bool CopyFile(const String& existingFileName, const String& newFileName, bool failIfExists);
// CopyFile whose copy is on the disk when it answers True: its bytes, and its name in its folder.
bool CopyFileDurably(const String& existingFileName, const String& newFileName, bool failIfExists);

// Puts on the disk every write so far to the file system that holds path (a file or folder;
// for a missing one its nearest folder that exists): the data of its files and the entries of
// its folders, as a flush of the volume does. One call makes a whole copied tree durable.
bool FlushVolumeBuffers(const String& path);
// Puts on the disk what was written to an existing file through any handle of it (a log
// appended to, a database an engine writes through the system's cache).
bool FlushFileBuffersOf(const String& fileName);
// Puts on the disk the entries of a folder: the names it gained or lost by a creation, rename
// or removal. A missing folder flushes its nearest folder that exists, which lost it.
bool FlushFolderEntries(const String& folder);

constexpr Cardinal MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr Cardinal MOVEFILE_COPY_ALLOWED = 0x2;
// Renames or moves a file or folder, across folders and, with MOVEFILE_COPY_ALLOWED, across
// file systems (copy, then delete). An existing target fails with ERROR_ALREADY_EXISTS unless
// MOVEFILE_REPLACE_EXISTING is given (files only). A drive root is never moved.
bool MoveFileEx(const String& existingFileName, const String& newFileName, Cardinal flags);
// MoveFileEx with MOVEFILE_COPY_ALLOWED.
bool MoveFile(const String& existingFileName, const String& newFileName);

// Replaces the whole contents of fileName (which need not exist yet), so that at every moment
// the file holds either its old or its new contents: the bytes go to a new temporary file
// beside it, which keeps the file's hidden and system bits and its permissions, is flushed and
// closed, and is renamed over the file; then the folder is synced. Each step is announced to
// the fault injection (FileFaults.h). Returns ERROR_SUCCESS, or the error of the failing step,
// with the file as it was and no temporary file left behind. A folder or a read-only file fails
// with ERROR_ACCESS_DENIED, a file opened without sharing deleting with ERROR_SHARING_VIOLATION.
// A new file is the user's (NewEntryMode.h). written, when given, receives the facts of the
// file put in place, by which a later open can tell it from one put there by someone else.
Cardinal ReplaceFileContents(const String& fileName, std::string_view contents,
                             TFileInformation* written = nullptr);
// The same for a file of the layer's own outside every drive (a registry hive).
Cardinal ReplaceLinuxFileContents(const std::filesystem::path& file, std::string_view contents,
                                  TFileInformation* written = nullptr);

// Renames the file source over target (Linux paths, for the layer's own units), as MoveFileEx
// with MOVEFILE_REPLACE_EXISTING does: a folder at target fails with ERROR_ACCESS_DENIED, and
// so does a read-only one unless replaceReadOnly; an open of either that does not share
// deleting fails it with ERROR_SHARING_VIOLATION. A link at target is replaced, not followed.
// Returns ERROR_SUCCESS or the error.
Cardinal ReplaceLinuxFile(const std::filesystem::path& source, const std::filesystem::path& target,
                          bool replaceReadOnly);

// ERROR_ALREADY_EXISTS when the name exists, ERROR_PATH_NOT_FOUND when the parent is missing.
// The new folder is the user's (NewEntryMode.h).
bool CreateDirectory(const String& pathName);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file; a link to a folder is removed as a link.
bool RemoveDirectory(const String& pathName);
// Removes a folder with all it holds; refuses a drive or share root (ERROR_ACCESS_DENIED),
// never follows links out of the tree, and clears read-only bits on the way.
bool DeleteTree(const String& pathName);

// The emulated current folder (WinPath.h), set only to a folder that exists.
String GetCurrentDirectory();
bool SetCurrentDirectory(const String& pathName);
