#pragma once
// The machine root ("prefix") and its drives, laid out as a Wine prefix:
//   prefix/dosdevices/c:  ->  the Linux folder that is drive C: (usually ../drive_c)
//   prefix/dosdevices/unc/SERVER/SHARE  ->  the Linux folder that is \\SERVER\SHARE
// The prefix is the folder named by WINEPREFIX, else ~/.wine, read afresh on every call so
// that a test can point the layer at a prefix of its own.

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/rtl/Types.h"

std::filesystem::path PrefixPath();
std::filesystem::path DosDevicesPath();

// Why a folder of the prefix is not the user's alone.
enum class TForeignCause {
  // Another user owns it.
  fcOtherOwner,
  // Its group, which holds accounts other than the user's, may write it.
  fcGroupMayWrite,
  // Everyone may write it.
  fcAnyoneMayWrite
};

struct TForeignFolder {
  std::filesystem::path Folder;
  TForeignCause Cause;
};

// The first of the prefix and its dosdevices folder that is not the effective user's own, or
// that others may write, or its group when the group holds anyone but the user (a user's
// private group of a umask of 002 grants no one else anything); none when both are the user's
// (or are not there yet). Every drive of the prefix is a link in it, so such a prefix lets
// another user lead each file of the machine wherever they like; Wine refuses another owner's.
std::optional<TForeignFolder> ForeignPrefixFolder();

// The first of the prefix and its dosdevices folder that the effective user may not enter
// (a folder above it, or it, refuses the user); none when both can be entered or are missing.
std::optional<std::filesystem::path> UnreachablePrefixFolder();

// Drive letters are 'A' .. 'Z' (either case is accepted).
bool IsDriveLetter(char16_t letter);
// The Linux folder behind a drive letter, with its link resolved; none when the letter is not
// mapped or its link dangles.
std::optional<std::filesystem::path> DriveRoot(char16_t letter);
// Whether the drive's link exists (a dangling link is a drive without its medium).
bool IsDriveMapped(char16_t letter);
// Bit 0 for A: .. bit 25 for Z:, for every mapped letter.
Cardinal MappedDriveMask();
// Mapped letters in order, upper case.
std::vector<char16_t> MappedDrives();
// The Linux folder behind \\server\share (server and share found without regard to case).
std::optional<std::filesystem::path> UncRoot(const String& server, const String& share);

// Making a prefix (for tests and installations). These raise EOSError on failure and
// EArgumentException for a letter outside A .. Z or a target that is the Linux root: no drive
// the project creates may expose the whole machine.
//
// Creates root/dosdevices and root/drive_c with C:\windows\system32 and C:\users\Public, and
// maps C: to ../drive_c (relative, as Wine does, so the prefix can be moved).
void CreatePrefix(const std::filesystem::path& root);
// Maps letter to target (absolute, or relative to the dosdevices folder), replacing any link.
void MapDrive(char16_t letter, const std::filesystem::path& target);
void UnmapDrive(char16_t letter);
void MapUncShare(const String& server, const String& share, const std::filesystem::path& target);

// A fresh prefix in a new temporary folder for the lifetime of the object: created with
// CreatePrefix, made current through WINEPREFIX, the emulated current folders reset to C:\.
// The destructor restores the previous WINEPREFIX and removes the folder (never following the
// drive links out of it).
class TTemporaryPrefix {
 public:
  TTemporaryPrefix();
  ~TTemporaryPrefix();
  TTemporaryPrefix(const TTemporaryPrefix&) = delete;
  TTemporaryPrefix& operator=(const TTemporaryPrefix&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }
  // Linux path of drive C:'s folder.
  std::filesystem::path DriveC() const { return FRoot / "drive_c"; }
  // A new empty folder inside the temporary folder, outside the prefix, for a further drive.
  std::filesystem::path MakeFolder(const std::string& name) const;

 private:
  std::filesystem::path FBase;
  std::filesystem::path FRoot;
  std::optional<std::string> FPreviousPrefix;
};
