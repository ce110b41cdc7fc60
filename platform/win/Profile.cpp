#include "platform/win/Profile.h"

#include <memory>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

using TLines = std::vector<String>;

enum class TLineKind { lkBlank, lkComment, lkSection, lkKey, lkText };

struct TProfileLine {
  TLineKind Kind = TLineKind::lkBlank;
  String Name;   // of a section or a key, trimmed
  String Value;  // of a key, trimmed
};

TProfileLine ParseLine(const String& line) {
  const String text = Trim(line);
  TProfileLine parsed;
  if (text.empty()) return parsed;
  if (text[0] == u';') {
    parsed.Kind = TLineKind::lkComment;
    return parsed;
  }
  const std::size_t close = text.rfind(u']');
  if (text[0] == u'[' && close != String::npos) {
    parsed.Kind = TLineKind::lkSection;
    parsed.Name = Trim(text.substr(1, close - 1));
    return parsed;
  }
  const std::size_t equals = text.find(u'=');
  parsed.Kind = TLineKind::lkText;
  if (equals == String::npos || Trim(text.substr(0, equals)).empty()) return parsed;
  parsed.Kind = TLineKind::lkKey;
  parsed.Name = Trim(text.substr(0, equals));
  parsed.Value = Trim(text.substr(equals + 1));
  return parsed;
}

bool IsSection(const String& line) { return ParseLine(line).Kind == TLineKind::lkSection; }

// The lines of a section: after its header up to the next header.
struct TSectionRange {
  std::size_t Header = 0;
  std::size_t End = 0;
};

std::optional<TSectionRange> FindSection(const TLines& lines, const String& appName) {
  const String name = Trim(appName);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TProfileLine line = ParseLine(lines[i]);
    if (line.Kind != TLineKind::lkSection || !AnsiSameText(line.Name, name)) continue;
    TSectionRange range{i, i + 1};
    while (range.End < lines.size() && !IsSection(lines[range.End])) ++range.End;
    return range;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const TLines& lines, const TSectionRange& section, const String& keyName) {
  const String name = Trim(keyName);
  for (std::size_t i = section.Header + 1; i < section.End; ++i) {
    const TProfileLine line = ParseLine(lines[i]);
    if (line.Kind == TLineKind::lkKey && AnsiSameText(line.Name, name)) return i;
  }
  return std::nullopt;
}

// CR LF, LF and CR each end a line; text after the last end is a line of its own.
TLines SplitLines(const String& text) {
  TLines lines;
  String line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch != u'\r' && ch != u'\n') {
      line += ch;
      continue;
    }
    if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.push_back(std::move(line));
    line.clear();
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

AnsiString JoinLines(const TLines& lines) {
  String text;
  for (const String& line : lines) text += line + u"\r\n";
  return StringToAnsi(text);
}

bool ReadAll(TWinFile& file, TLines& lines) {
  const Int64 size = file.Size();
  if (size < 0) return false;
  AnsiString bytes(static_cast<std::size_t>(size), '\0');
  Cardinal done = 0;
  if (!file.ReadFile(bytes.data(), static_cast<Cardinal>(bytes.size()), done)) return false;
  bytes.resize(done);
  lines = SplitLines(AnsiToString(bytes));
  return true;
}

// The lines of the file; none with the last error set when it cannot be read (a missing file
// among them). Reading shares everything, so it never stands in a writer's way.
std::optional<TLines> LoadProfile(const String& fileName) {
  const std::unique_ptr<TWinFile> file = CreateFile(fileName, GENERIC_READ,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                    OPEN_EXISTING);
  TLines lines;
  if (!file || !ReadAll(*file, lines)) return std::nullopt;
  return lines;
}

String Unquoted(const String& value) {
  const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                      (value.front() == u'"' || value.front() == u'\'');
  return quoted ? value.substr(1, value.size() - 2) : value;
}

// A name or value that cannot break its line.
String OneLine(const String& text) {
  String line = text;
  for (char16_t& ch : line) {
    if (ch == u'\r' || ch == u'\n') ch = u' ';
  }
  return line;
}

// The edits of WritePrivateProfileString; each tells whether the lines changed.
bool SetKey(TLines& lines, const String& appName, const String& keyName, const String& value) {
  const String line = OneLine(Trim(keyName)) + u"=" + OneLine(value);
  const std::optional<TSectionRange> section = FindSection(lines, appName);
  if (!section) {
    lines.push_back(u"[" + OneLine(Trim(appName)) + u"]");
    lines.push_back(line);
    return true;
  }
  if (const std::optional<std::size_t> key = FindKey(lines, *section, keyName)) {
    // The key keeps its spelling.
    const String replaced = ParseLine(lines[*key]).Name + u"=" + OneLine(value);
    if (replaced == lines[*key]) return false;
    lines[*key] = replaced;
    return true;
  }
  std::size_t after = section->End;
  while (after > section->Header + 1 && Trim(lines[after - 1]).empty()) --after;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), line);
  return true;
}

bool DeleteKey(TLines& lines, const String& appName, const String& keyName) {
  const std::optional<TSectionRange> section = FindSection(lines, appName);
  if (!section) return false;
  const std::optional<std::size_t> key = FindKey(lines, *section, keyName);
  if (!key) return false;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*key));
  return true;
}

bool DeleteSection(TLines& lines, const String& appName) {
  const std::optional<TSectionRange> section = FindSection(lines, appName);
  if (!section) return false;
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(section->Header),
              lines.begin() + static_cast<std::ptrdiff_t>(section->End));
  return true;
}

bool EditLines(TLines& lines, const String& appName, const std::optional<String>& keyName,
               const std::optional<String>& value) {
  if (!keyName) return DeleteSection(lines, appName);
  if (!value) return DeleteKey(lines, appName, *keyName);
  return SetKey(lines, appName, *keyName, *value);
}

}  // namespace

String GetPrivateProfileString(const String& appName, const String& keyName, const String& defaultValue,
                               const String& fileName) {
  const String fallback = TrimRight(defaultValue);
  const std::optional<TLines> lines = LoadProfile(fileName);
  if (!lines) return fallback;
  const std::optional<TSectionRange> section = FindSection(*lines, appName);
  if (!section) return fallback;
  const std::optional<std::size_t> key = FindKey(*lines, *section, keyName);
  if (!key) return fallback;
  return Unquoted(ParseLine((*lines)[*key]).Value);
}

Integer GetPrivateProfileInt(const String& appName, const String& keyName, Integer defaultValue,
                             const String& fileName) {
  const String text = GetPrivateProfileString(appName, keyName, u"", fileName);
  if (text.empty()) return defaultValue;
  std::size_t i = 0;
  const bool negative = text[0] == u'-';
  if (text[0] == u'-' || text[0] == u'+') ++i;
  UInt64 value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  // Beyond 32 bits the number wraps, as the system's conversion does.
  const auto result = static_cast<Cardinal>(value);
  return static_cast<Integer>(negative ? 0u - result : result);
}

std::vector<String> GetPrivateProfileSectionNames(const String& fileName) {
  std::vector<String> names;
  const std::optional<TLines> lines = LoadProfile(fileName);
  if (!lines) return names;
  for (const String& text : *lines) {
    const TProfileLine line = ParseLine(text);
    if (line.Kind == TLineKind::lkSection) names.push_back(line.Name);
  }
  return names;
}

std::vector<String> GetPrivateProfileKeyNames(const String& appName, const String& fileName) {
  std::vector<String> names;
  const std::optional<TLines> lines = LoadProfile(fileName);
  const std::optional<TSectionRange> section = lines ? FindSection(*lines, appName) : std::nullopt;
  if (!section) return names;
  for (std::size_t i = section->Header + 1; i < section->End; ++i) {
    const TProfileLine line = ParseLine((*lines)[i]);
    if (line.Kind == TLineKind::lkKey) names.push_back(line.Name);
  }
  return names;
}

std::vector<String> GetPrivateProfileSection(const String& appName, const String& fileName) {
  std::vector<String> entries;
  const std::optional<TLines> lines = LoadProfile(fileName);
  const std::optional<TSectionRange> section = lines ? FindSection(*lines, appName) : std::nullopt;
  if (!section) return entries;
  for (std::size_t i = section->Header + 1; i < section->End; ++i) {
    const TProfileLine line = ParseLine((*lines)[i]);
    if (line.Kind == TLineKind::lkKey) entries.push_back(line.Name + u"=" + line.Value);
    if (line.Kind == TLineKind::lkText) entries.push_back(Trim((*lines)[i]));
  }
  return entries;
}

bool WritePrivateProfileString(const String& appName, const std::optional<String>& keyName,
                               const std::optional<String>& value, const String& fileName) {
  const bool deleting = !keyName || !value;
  // Held open for writing while the file is rewritten: other writers, and openers that deny
  // writing, find it busy meanwhile.
  std::unique_ptr<TWinFile> file = CreateFile(fileName, GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_DELETE,
                                              deleting ? OPEN_EXISTING : OPEN_ALWAYS);
  if (!file) return deleting && GetLastError() == ERROR_FILE_NOT_FOUND;
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  TLines lines;
  if (!ReadAll(*file, lines)) return false;
  if (!EditLines(lines, appName, keyName, value)) return true;
  const Cardinal error = ReplaceFileContents(fileName, JoinLines(lines));
  if (error == ERROR_SUCCESS) return true;
  file->Close();
  if (created) DeleteFile(fileName);
  return FailWith(error);
}

// TIniFile

namespace {

void Assign(TStrings& strings, const std::vector<String>& items) {
  const TStringsUpdate update(strings);
  strings.Clear();
  for (const String& item : items) strings.Add(item);
}

[[noreturn]] void RaiseWriteError(const String& fileName) {
  throw EIniFileException(fileName + u" に書き込めません。" + SysErrorMessage(GetLastError()));
}

}  // namespace

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  return GetPrivateProfileString(Section, Ident, Default, FileName());
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (!WritePrivateProfileString(Section, Ident, Value, FileName())) RaiseWriteError(FileName());
}

void TIniFile::ReadSection(const String& Section, TStrings& Strings) {
  Assign(Strings, GetPrivateProfileKeyNames(Section, FileName()));
}

void TIniFile::ReadSections(TStrings& Strings) { Assign(Strings, GetPrivateProfileSectionNames(FileName())); }

void TIniFile::EraseSection(const String& Section) {
  if (!WritePrivateProfileString(Section, std::nullopt, std::nullopt, FileName())) RaiseWriteError(FileName());
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  WritePrivateProfileString(Section, Ident, std::nullopt, FileName());
}
