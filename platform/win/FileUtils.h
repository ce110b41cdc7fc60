#pragma once
// The platform's file-name and file routines over String. The name routines are textual and
// follow the platform: "\" separates folders and ":" ends a drive; positions are 1-based.
// The file routines take Windows paths and go through the Windows-machine layer.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileTime.h"

constexpr char16_t PathDelim = u'\\';
constexpr char16_t DriveDelim = u':';

// Up to and including the last "\" or ":"; "" when there is none.
String ExtractFilePath(const String& fileName);
// ExtractFilePath without its final "\", unless that "\" follows a drive or another "\".
String ExtractFileDir(const String& fileName);
// After the last "\" or ":".
String ExtractFileName(const String& fileName);
// From the last "." of the name part on ("." included); "" when the name has none.
String ExtractFileExt(const String& fileName);
// "C:" of "C:\dir", "\\server\share" of "\\server\share\dir"; "" otherwise.
String ExtractFileDrive(const String& fileName);
// The extension of the name part replaced by extension (which brings its own ".").
String ChangeFileExt(const String& fileName, const String& extension);
// s with one final "\" (so "" gives "\"); ExcludeTrailing... drops one final "\".
String IncludeTrailingPathDelimiter(const String& s);
String ExcludeTrailingPathDelimiter(const String& s);
String IncludeTrailingBackslash(const String& s);
String ExcludeTrailingBackslash(const String& s);
// Whether s[index] is "\" (false outside 1 .. Length).
bool IsPathDelimiter(const String& s, Integer index);
// The full path (FullPathName of WinPath.h), against the emulated current folders.
String ExpandFileName(const String& fileName);

// A file (not a folder) of that name exists; a link counts by what it points to.
bool FileExists(const String& fileName);
bool DirectoryExists(const String& directory);
// Creates the folder with every missing parent; True when it exists afterwards. An empty name
// raises EInOutError, as on the platform.
bool ForceDirectories(const String& dir);
bool CreateDir(const String& dir);
bool RemoveDir(const String& dir);
// Renames or moves within a file system or across (MoveFile).
bool RenameFile(const String& oldName, const String& newName);

// The platform's attribute routines: the attribute bits, or -1; 0 or the error code.
Integer FileGetAttr(const String& fileName);
Integer FileSetAttr(const String& fileName, Integer attr);

// Local file times (FileTime.h) and date-time values, to the tick.
TDateTime LocalFileTimeToDateTime(TFileTime local);
TFileTime DateTimeToLocalFileTime(TDateTime dateTime);

// Packed local DOS date-times (date in the high word, two-second steps) and date-time values.
TDateTime FileDateToDateTime(Integer fileDate);
Integer DateTimeToFileDate(TDateTime dateTime);
// The last-write time of a file (not a folder) as a packed DOS date-time, -1 when missing.
Integer FileAge(const String& fileName);
// The same as a local date-time value (to the millisecond); false when missing.
bool FileAge(const String& fileName, TDateTime& fileDateTime);
// The last-write time of an open file, -1 on failure.
class TWinFile;
Integer FileGetDate(TWinFile& file);
// Sets the last-write time: 0, or the Windows error code.
Integer FileSetDate(const String& fileName, Integer age);
Integer FileSetDate(const String& fileName, TDateTime dateTime);

String GetCurrentDir();
bool SetCurrentDir(const String& dir);
