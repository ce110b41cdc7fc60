#pragma once
// Windows paths to Linux paths and back, through the drives of the prefix (Prefix.h).
// Each component is found exactly first, then without regard to case (as Windows compares
// names: simple case folding over all of Unicode); a name not found keeps its spelling, so
// that new files are created as given.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/Types.h"

struct TMappedPath {
  // 0 when the path maps; else the Windows error of an open of it: ERROR_PATH_NOT_FOUND for
  // an unmapped drive or a missing folder on the way, ERROR_BAD_NETPATH for an unknown share,
  // ERROR_INVALID_NAME for a component Windows refuses, ERROR_FILE_NOT_FOUND for a device.
  Cardinal Error = 0;
  // The Linux path: the components found, as spelled on disk, then the rest as given.
  std::filesystem::path Path;
  // Every component exists (Path names an existing entry).
  bool Exists = false;
  // The drive or share root itself ("C:\", "\\server\share\").
  bool IsRoot = false;
  // The full Windows path that was mapped (FullPathName of the argument).
  String FullPath;
};

// Maps a Windows path (any kind of WinPath.h but a device). A missing last component is no
// error (Exists is false); a missing component before it is ERROR_PATH_NOT_FOUND.
TMappedPath MapWindowsPath(const String& windowsPath);
// The mapping of an existing entry, or none with the last error set (2 for a missing file, 3
// for a missing folder on the way, as the system's calls report it).
std::optional<TMappedPath> ExistingMappedPath(const String& windowsPath);
// The same, refusing a drive or share root too (ERROR_ACCESS_DENIED), as a rename or delete does.
std::optional<TMappedPath> ExistingNonRoot(const String& windowsPath);
// The Linux path of ExistingMappedPath.
std::optional<std::filesystem::path> ExistingLinuxPath(const String& windowsPath);

// The path with its links resolved as far as it exists and the rest kept, as
// std::filesystem::weakly_canonical gives it, by one look-up of the kernel where the path exists.
std::filesystem::path ResolvedLinuxPath(const std::filesystem::path& path, std::error_code& error);

// The Windows form of a Linux path: through the drive (or else the share) whose root holds it,
// as given or with its links resolved as far as it exists, the longest root winning and the
// lower letter on a tie; none when it lies outside every drive. So a link inside a drive keeps
// its name in the Windows form, as Wine keeps it. The path need not exist.
std::optional<String> LinuxToWindowsPath(const std::filesystem::path& linuxPath);

// The on-disk spelling of name inside folder: the exact name when it exists, else the first
// entry (in byte order) equal to it without regard to case; none when there is neither.
std::optional<std::string> FindNameInFolder(const std::filesystem::path& folder, const String& name);

// File names compared as Windows compares them.
char32_t FoldFileNameChar(char32_t ch);
bool SameFileName(const String& a, const String& b);
// A name's code points, each folded: names that Windows takes for one have the same.
std::u32string FoldedCodePoints(const String& text);
// The folded code points of a file name as an open of it takes the name: its trailing dots and
// blanks dropped (a name of only those keeps them). "a.txt", "A.TXT." and "a.txt " give one.
std::u32string OpenedNameKey(const String& name);
// A name with each of its UTF-16 units folded, as a key of names without regard to case.
String FoldedUnits(const String& name);
