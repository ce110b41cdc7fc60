#pragma once
// DOS attributes and file facts. Read-only, hidden, system and archive live in the extended
// attribute user.DOSATTRIB as Wine keeps them (the text "0x" and the bits in hexadecimal);
// read-only is also mirrored in the write bits, and on a file system without user extended
// attributes the write bits of a file alone decide it. A file without the extended attribute
// reads as ARCHIVE (as new files are on Windows); folders add FILE_ATTRIBUTE_DIRECTORY, links
// FILE_ATTRIBUTE_REPARSE_POINT; an entry with no bit at all reads as FILE_ATTRIBUTE_NORMAL.

#include <filesystem>

#include "platform/rtl/Types.h"
#include "platform/win/FileTime.h"

constexpr Cardinal FILE_ATTRIBUTE_READONLY = 0x0001;
constexpr Cardinal FILE_ATTRIBUTE_HIDDEN = 0x0002;
constexpr Cardinal FILE_ATTRIBUTE_SYSTEM = 0x0004;
constexpr Cardinal FILE_ATTRIBUTE_DIRECTORY = 0x0010;
constexpr Cardinal FILE_ATTRIBUTE_ARCHIVE = 0x0020;
constexpr Cardinal FILE_ATTRIBUTE_NORMAL = 0x0080;
constexpr Cardinal FILE_ATTRIBUTE_TEMPORARY = 0x0100;
constexpr Cardinal FILE_ATTRIBUTE_REPARSE_POINT = 0x0400;
constexpr Cardinal INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// What the system's by-handle and by-name queries report of one entry.
struct TFileInformation {
  Cardinal Attributes = 0;
  TFileTime CreationTime = 0;  // the birth time where the file system keeps one, else the last write
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
  UInt64 Size = 0;             // 0 for a folder
  UInt64 FileIndex = 0;        // the inode
  Cardinal VolumeSerialNumber = 0;  // from the device number
  Cardinal NumberOfLinks = 0;
};

// Windows-level calls; failures set the last error.
Cardinal GetFileAttributes(const String& fileName);
// Sets read-only, hidden, system and archive (the other bits are ignored; NORMAL clears all).
bool SetFileAttributes(const String& fileName, Cardinal attributes);
bool GetFileInformation(const String& fileName, TFileInformation& info);

// The same on Linux paths, for the layer's own units. Links are followed, but a link itself
// is marked as a reparse point.
bool ReadFileInformation(const std::filesystem::path& path, TFileInformation& info);
bool ReadFileInformation(int fd, TFileInformation& info);
Cardinal ReadDosAttributes(const std::filesystem::path& path);
bool WriteDosAttributes(const std::filesystem::path& path, Cardinal attributes);
// The same on an open file (any mode but O_PATH): it reaches the file opened, whatever its
// name leads to by now.
bool WriteDosAttributes(int fd, Cardinal attributes);
// Whether the entry is read-only (the DOS bit, or for a file a missing owner write bit).
bool IsReadOnly(const std::filesystem::path& path);
bool IsReadOnly(int fd);
// Sets the last-write (and, when given, last-access) time; the creation time cannot be set
// on Linux and is ignored.
bool WriteFileTimes(const std::filesystem::path& path, const TFileTime* lastAccess, const TFileTime* lastWrite);
bool WriteFileTimes(int fd, const TFileTime* lastAccess, const TFileTime* lastWrite);
