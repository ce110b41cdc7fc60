#pragma once
// The system's profile functions (reading and writing keys of an ini file) and the platform's
// ini file class over them, with the Windows rules:
//   - the file is text in code page 932; lines end with CR LF, LF or CR and are written with
//     CR LF; every call reads the file afresh, so another process's writes are seen at once;
//   - "[name]" opens a section, "key=value" is a key, ";" starts a comment; names, keys and
//     values are trimmed, and section and key names compare without regard to case; the first
//     section and the first key of a name win;
//   - a value enclosed in a pair of double or single quotes reads without them;
//   - a missing file reads as empty; a write creates the file (not its folder), keeps every
//     other line as it was, and replaces the file whole (a temporary file in the same folder,
//     renamed over it), so that a failed write leaves the old file;
//   - a CR or LF inside a written name or value becomes a blank, so a write can never add lines.
// While a write runs it holds the file open for writing, which other openers that deny
// writers (such as the occupancy test of an ini engine) see as a sharing violation.

#include <optional>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

// The key's value, or defaultValue (without its trailing blanks) when the file, the section
// or the key is missing.
String GetPrivateProfileString(const String& appName, const String& keyName, const String& defaultValue,
                               const String& fileName);
// The key's value as a decimal integer: an optional sign and the digits that lead the value
// (0 when none do); defaultValue when the key is missing or its value empty.
Integer GetPrivateProfileInt(const String& appName, const String& keyName, Integer defaultValue,
                             const String& fileName);
// The names of the sections in file order, and the key names of a section in line order (the
// lists that the system's call returns for a null section or a null key name).
std::vector<String> GetPrivateProfileSectionNames(const String& fileName);
std::vector<String> GetPrivateProfileKeyNames(const String& appName, const String& fileName);
// The lines of a section: each key as "key=value" (the value as written, quotes kept), other
// text lines as they are; empty lines and comments are left out.
std::vector<String> GetPrivateProfileSection(const String& appName, const String& fileName);

// Sets a key (a new one goes after the section's last line that is not empty; a new section
// at the end of the file). A missing value deletes the key; a missing key name deletes the
// whole section. False with the last error set when the file cannot be read or replaced,
// for instance ERROR_SHARING_VIOLATION while another open denies writing or deleting it.
bool WritePrivateProfileString(const String& appName, const std::optional<String>& keyName,
                               const std::optional<String>& value, const String& fileName);

// The platform's ini file on the profile functions. Writes reach the file at once.
class TIniFile : public TCustomIniFile {
  CLASS_INFO(TIniFile, TCustomIniFile)

 public:
  explicit TIniFile(const String& fileName) : TCustomIniFile(fileName) {}

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  // EIniFileException when the file cannot be written.
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  // EIniFileException when the file cannot be written.
  void EraseSection(const String& Section) override;
  // A failure is not reported, as on the platform.
  void DeleteKey(const String& Section, const String& Ident) override;
  // Nothing is held back, so nothing to do.
  void UpdateFile() override {}
};
