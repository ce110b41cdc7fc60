#pragma once
// Windows path rules, in one place: what kind a path is, how it expands to a full path
// against the emulated current folders, and how wildcards match names. Purely textual:
// nothing here looks at the file system (see PathMap.h for that).

#include <vector>

#include "platform/rtl/Types.h"

enum class TPathKind {
  pkEmpty,          // ""
  pkDriveAbsolute,  // C:\dir
  pkDriveRelative,  // C:dir, C:
  pkRootRelative,   // \dir (on the current drive)
  pkRelative,       // dir (in the current folder)
  pkUnc,            // \\server\share\dir
  pkLiteral,        // \\?\C:\dir, \\?\UNC\server\share\dir: taken as written
  pkDevice          // \\.\name: a device, never a file of a drive
};

// Both "\" and "/" separate components.
bool IsPathSeparator(char16_t ch);
TPathKind WindowsPathKind(const String& path);

// The full path as the system's full-path expansion gives it: "/" becomes "\", repeated
// separators collapse (but for the leading "\\" of a UNC path), "." and ".." are resolved
// (never above the drive or share root), components lose their trailing dots and the last one
// its trailing spaces too (unless the path ends with a separator), the drive letter is upper
// case, and the current drive and folders complete a relative path. A literal or device path
// is returned unchanged; an empty path gives "".
String FullPathName(const String& path);

// A full path taken apart: Root is "C:" or "\\server\share" (spelled as given), then the
// components below it. A literal path yields its root and its components as written.
struct TPathParts {
  String Root;
  bool IsUnc = false;
  std::vector<String> Components;
};
// False for an empty, device or malformed path (such as "\\server" without a share).
bool SplitFullPath(const String& fullPath, TPathParts& parts);
String JoinPathParts(const TPathParts& parts);

// A component that Windows refuses: empty, or holding < > : " / \ | ? * or a control char.
bool IsValidFileName(const String& name);
bool HasWildcards(const String& text);

// Windows' matching of a file name against a mask, without regard to case: "*" matches any
// run; "?" matches one character but never a dot, and nothing at a dot or the name's end; a
// "*" before a dot never swallows the name's last dot; a dot before "*" or "?" or at the mask's
// end also matches the end of the name. So "*.*" matches every name, "*." the names without a
// dot, "a?.txt" both "a.txt" and "ab.txt", "name.*" also "name".
bool MatchesWindowsMask(const String& name, const String& mask);

// The emulated current drive and folders, one per drive as Windows keeps them. The first use
// takes the Windows form of the Linux working folder, or C:\ when it has none.
char16_t CurrentDrive();
// The current folder of a drive ("D:\" when it has none yet), or of the current drive.
String CurrentFolderOfDrive(char16_t letter);
String CurrentFolder();
// Makes fullPath (as FullPathName gives it; a drive or UNC path) the current folder, without
// looking at the file system. The existence check is SetCurrentDirectory's (FileOperations.h).
void SetCurrentFolder(const String& fullPath);
// Forgets every current folder: the next use starts afresh at C:\.
void ResetCurrentFolders();
