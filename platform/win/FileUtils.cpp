/*
 * Splits and joins file names as plain text, and reads or changes files through the Windows-style
 * calls and Linux paths of the layer below. The name routines look up the last delimiter, whose
 * 1-based position (0 for none) doubles as the 0-based index just after it. The date routines meet
 * in local file time: LocalLastWrite and SetLastWrite convert from and to the UTC that files
 * store, and the callers turn local ticks into packed DOS dates or date-time values.
 */
#include "platform/win/FileUtils.h"

#include <sys/stat.h>

#include <cmath>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"

namespace fs = std::filesystem;

namespace {

const String kPathDelimiters = u"\\:";
const String kExtensionDelimiters = u".\\:";

constexpr Int64 kTicksPerDay = 864'000'000'000;
constexpr Int64 kTicksPerMillisecond = 10'000;
// Days from 1601-01-01 (file times) to 1899-12-30 (date-time values).
constexpr Int64 kDateTimeEpochDays = 109'205;

// Whether a Windows path names an existing entry, and a folder or not (links followed).
bool ExistsAs(const String& name, bool folder) {
  // A name that maps to no existing path, or a link whose target is gone, is neither a file nor a
  // folder, so FileExists and DirectoryExists are both false for it.
  const std::optional<fs::path> path = ExistingLinuxPath(name);
  struct stat status{};
  if (!path || ::stat(path->c_str(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) == folder;
}

// From 2044 on the year sets the top bit and the result is negative, so failure must be tested as
// equal to -1, not as below 0. No valid date packs to -1, since that would need month 15.
Integer PackDosDateTime(TFileTime local) {
  Word date = 0;
  Word time = 0;
  if (!FileTimeToDosDateTime(local, date, time)) return -1;
  return static_cast<Integer>((static_cast<Cardinal>(date) << 16) | time);
}

// Gives no value for a folder as well as for a missing file, which is how both forms of FileAge
// come to ignore folders.
std::optional<TFileTime> LocalLastWrite(const String& fileName) {
  TFileInformation info;
  if (!GetFileInformation(fileName, info) || (info.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  TFileTime local = 0;
  FileTimeToLocalFileTime(info.LastWriteTime, local);
  return local;
}

// Sets the last-write time as the platform does: an open for writing that shares nothing.
Integer SetLastWrite(const String& fileName, TFileTime local) {
  // OPEN_EXISTING keeps a missing file from being created, and the share mode of 0 makes the call
  // fail while another open of the file conflicts with it.
  std::unique_ptr<TWinFile> file = CreateFile(fileName, GENERIC_WRITE, 0, OPEN_EXISTING);
  if (!file) return static_cast<Integer>(GetLastError());
  TFileTime utc = 0;
  LocalFileTimeToFileTime(local, utc);
  // Only the last-write time is passed. The file is closed explicitly so that an error on closing
  // is returned too, which the destructor could not report.
  if (!file->SetFileTime(nullptr, nullptr, &utc) || !file->Close()) return static_cast<Integer>(GetLastError());
  return 0;
}

}  // namespace

String ExtractFilePath(const String& fileName) { return Copy(fileName, 1, LastDelimiter(kPathDelimiters, fileName)); }

String ExtractFileDir(const String& fileName) {
  Integer i = LastDelimiter(kPathDelimiters, fileName);
  // Drops the final "\" only after an ordinary character. "C:\dir\a.txt" has i = 7 and gives
  // "C:\dir"; "C:\a.txt" has i = 3 after a ":" and keeps "C:\", because "C:" would mean the
  // drive's current folder.
  if (i > 1 && fileName[i - 1] == PathDelim && !IsDelimiter(kPathDelimiters, fileName, i - 1)) --i;
  return Copy(fileName, 1, i);
}

String ExtractFileName(const String& fileName) {
  return fileName.substr(static_cast<std::size_t>(LastDelimiter(kPathDelimiters, fileName)));
}

// The path delimiters are searched along with the dot, so a dot in a folder name is not mistaken
// for an extension: "C:\a.b\file" stops at the "\" and gives "". A name ending in a dot gives ".".
String ExtractFileExt(const String& fileName) {
  const Integer i = LastDelimiter(kExtensionDelimiters, fileName);
  if (i > 0 && fileName[i - 1] == u'.') return fileName.substr(static_cast<std::size_t>(i - 1));
  return String();
}

String ExtractFileDrive(const String& fileName) {
  if (fileName.size() >= 2 && fileName[1] == DriveDelim) return fileName.substr(0, 2);
  if (fileName.size() < 2 || fileName[0] != PathDelim || fileName[1] != PathDelim) return String();
  // "\\server\share": up to the separator after the share, or the end.
  std::size_t separators = 0;
  // Starts after the leading "\\" and stops at the second separator, the one behind the share.
  // With fewer separators the loop runs to the end and the whole name is returned.
  std::size_t i = 2;
  for (; i < fileName.size(); ++i) {
    if (fileName[i] == PathDelim && ++separators == 2) break;
  }
  return fileName.substr(0, i);
}

String ChangeFileExt(const String& fileName, const String& extension) {
  const Integer i = LastDelimiter(kExtensionDelimiters, fileName);
  // Without an extension in the name part the new one is appended: "C:\a.b\file" with ".bak"
  // becomes "C:\a.b\file.bak". Only the last extension is replaced, so "a.tar.gz" with ".zip"
  // becomes "a.tar.zip".
  if (i == 0 || fileName[i - 1] != u'.') return fileName + extension;
  return fileName.substr(0, static_cast<std::size_t>(i - 1)) + extension;
}

bool IsPathDelimiter(const String& s, Integer index) {
  // An empty string arrives here with index 0 and gives false, which keeps
  // ExcludeTrailingPathDelimiter from computing size() - 1 on it.
  return index >= 1 && index <= static_cast<Integer>(s.size()) && s[index - 1] == PathDelim;
}

String IncludeTrailingPathDelimiter(const String& s) {
  return IsPathDelimiter(s, static_cast<Integer>(s.size())) ? s : s + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& s) {
  return IsPathDelimiter(s, static_cast<Integer>(s.size())) ? s.substr(0, s.size() - 1) : s;
}

String IncludeTrailingBackslash(const String& s) { return IncludeTrailingPathDelimiter(s); }

String ExcludeTrailingBackslash(const String& s) { return ExcludeTrailingPathDelimiter(s); }

String ExpandFileName(const String& fileName) { return FullPathName(fileName); }

bool FileExists(const String& fileName) { return ExistsAs(fileName, false); }

bool DirectoryExists(const String& directory) { return ExistsAs(directory, true); }

bool ForceDirectories(const String& dir) {
  if (dir.empty()) throw EInOutError(u"フォルダーを作成できません。", 0);
  const String folder = ExcludeTrailingPathDelimiter(dir);
  // These tests end the recursion. "C:\a\b" goes up through "C:\a" to "C:", which is shorter than
  // 3 and counts as present; the folders are then created on the way back, parent first.
  if (folder.size() < 3 || DirectoryExists(folder) || ExtractFilePath(folder) == folder) return true;
  if (!ForceDirectories(ExtractFilePath(folder))) return false;
  // Another process may have made it meanwhile.
  return CreateDir(folder) || DirectoryExists(folder);
}

bool CreateDir(const String& dir) { return CreateDirectory(dir); }

bool RemoveDir(const String& dir) { return RemoveDirectory(dir); }

bool RenameFile(const String& oldName, const String& newName) { return MoveFile(oldName, newName); }

Integer FileGetAttr(const String& fileName) {
  const Cardinal attributes = GetFileAttributes(fileName);
  return attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<Integer>(attributes);
}

Integer FileSetAttr(const String& fileName, Integer attr) {
  return SetFileAttributes(fileName, static_cast<Cardinal>(attr)) ? 0 : static_cast<Integer>(GetLastError());
}

TDateTime LocalFileTimeToDateTime(TFileTime local) {
  // A day number counts from 1899-12-30, so 06:00 on 1900-01-01 becomes 2.25, and noon on
  // 1899-12-29 becomes -1 - 0.5 = -1.5.
  const Int64 days = local / kTicksPerDay - kDateTimeEpochDays;
  const double fraction = static_cast<double>(local % kTicksPerDay) / static_cast<double>(kTicksPerDay);
  // Before 1899-12-30 the fraction still counts forward from midnight, away from zero.
  return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

TFileTime DateTimeToLocalFileTime(TDateTime dateTime) {
  const double days = std::trunc(dateTime);
  // The fraction is time since midnight whatever the sign, so -1.5 splits into day -1 and 12
  // hours. It is rounded to whole milliseconds; a fraction that rounds up to a full day carries
  // into the next day by the addition below.
  const double fraction = std::fabs(dateTime - days);
  const Int64 milliseconds = std::llround(fraction * MSecsPerDay);
  return (static_cast<Int64>(days) + kDateTimeEpochDays) * kTicksPerDay + milliseconds * kTicksPerMillisecond;
}

TDateTime FileDateToDateTime(Integer fileDate) {
  const auto packed = static_cast<Cardinal>(fileDate);
  const Word date = static_cast<Word>(packed >> 16);
  const Word time = static_cast<Word>(packed & 0xFFFF);
  // Adding the time to the date is right here because dates from 1980 on are positive; before
  // 1899-12-30 the time would have to be subtracted.
  return EncodeDate(static_cast<Word>((date >> 9) + 1980), (date >> 5) & 0x0F, date & 0x1F) +
         EncodeTime(time >> 11, (time >> 5) & 0x3F, static_cast<Word>((time & 0x1F) * 2), 0);
}

Integer DateTimeToFileDate(TDateTime dateTime) {
  Word year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  DecodeDateTime(dateTime, year, month, day, hour, minute, second, millisecond);
  // A year that does not fit the seven bits gives 0, not the -1 that FileAge returns. FileSetDate
  // refuses that 0, since its month is 0.
  if (year < 1980 || year > 2107) return 0;
  const Cardinal date = static_cast<Cardinal>(((year - 1980) << 9) | (month << 5) | day);
  const Cardinal time = static_cast<Cardinal>((hour << 11) | (minute << 5) | (second / 2));
  return static_cast<Integer>((date << 16) | time);
}

Integer FileAge(const String& fileName) {
  const std::optional<TFileTime> local = LocalLastWrite(fileName);
  return local ? PackDosDateTime(*local) : -1;
}

// On failure fileDateTime is left as it was. Unlike the packed form, this one is not limited to
// the years 1980 to 2107.
bool FileAge(const String& fileName, TDateTime& fileDateTime) {
  const std::optional<TFileTime> local = LocalLastWrite(fileName);
  if (!local) return false;
  // To the millisecond, as the system's calendar fields give it.
  fileDateTime = LocalFileTimeToDateTime(*local - *local % kTicksPerMillisecond);
  return true;
}

Integer FileGetDate(TWinFile& file) {
  TFileTime utc = 0;
  TFileTime local = 0;
  // A failed read and a time outside 1980 to 2107 both end as -1, so the caller cannot tell them
  // apart.
  if (!file.GetFileTime(nullptr, nullptr, &utc)) return -1;
  FileTimeToLocalFileTime(utc, local);
  return PackDosDateTime(local);
}

Integer FileSetDate(const String& fileName, Integer age) {
  TFileTime local = 0;
  const auto packed = static_cast<Cardinal>(age);
  // The packed value is checked before the file is opened, so an invalid date returns its error
  // even for a missing file and changes nothing.
  if (!DosDateTimeToFileTime(static_cast<Word>(packed >> 16), static_cast<Word>(packed & 0xFFFF), local)) {
    return static_cast<Integer>(ERROR_INVALID_PARAMETER);
  }
  return SetLastWrite(fileName, local);
}

// The argument's type picks the overload: an Integer is read as packed DOS bits, a TDateTime as
// days. This one keeps milliseconds instead of two-second steps.
Integer FileSetDate(const String& fileName, TDateTime dateTime) {
  return SetLastWrite(fileName, DateTimeToLocalFileTime(dateTime));
}

String GetCurrentDir() { return GetCurrentDirectory(); }

bool SetCurrentDir(const String& dir) { return SetCurrentDirectory(dir); }
