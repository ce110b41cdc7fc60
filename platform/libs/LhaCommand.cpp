#include "platform/libs/LhaCommand.h"

#include <memory>
#include <optional>

#include "platform/libs/LhaArchive.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"

namespace {

constexpr Cardinal kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

void AddSwitches(const std::string& text, std::set<std::string>& switches) {
  if (text.empty()) return;
  if (text[0] == 'j') {
    switches.insert(text);
    return;
  }
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    switches.insert(text.substr(i, end - i));
    i = end;
  }
}

String NamePart(const String& name) {
  const std::size_t split = name.find_last_of(u"\\/");
  return split == String::npos ? name : name.substr(split + 1);
}

bool IsBaseFolder(const String& argument) {
  return !argument.empty() && (argument.back() == u'\\' || argument.back() == u':');
}

// The member's path below the base folder, or none when it would leave it.
std::optional<String> SafeRelativePath(const String& name, bool keepFolders) {
  if (!keepFolders) {
    const String part = NamePart(name);
    if (part.empty() || part == u"." || part == u".." || part.find(u':') != String::npos) return std::nullopt;
    return part;
  }
  if (name.empty() || IsPathSeparator(name.front()) || name.find(u':') != String::npos) return std::nullopt;
  String path;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(u"\\/", start);
    if (end == String::npos) end = name.size();
    const String part = name.substr(start, end - start);
    if (part == u"..") return std::nullopt;
    if (!part.empty() && part != u".") path += (path.empty() ? String() : String(u"\\")) + part;
    start = end + 1;
  }
  if (path.empty()) return std::nullopt;
  return path;
}

bool ReadWholeFile(const String& fileName, std::vector<std::uint8_t>& data) {
  const std::unique_ptr<TWinFile> file = CreateFile(fileName, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file) return false;
  const Int64 size = file->Size();
  if (size < 0) return false;
  data.resize(static_cast<std::size_t>(size));
  Cardinal done = 0;
  return data.empty() || (file->ReadFile(data.data(), static_cast<Cardinal>(data.size()), done) && done == data.size());
}

bool WriteMemberFile(const String& target, const TLhaMember& member, const std::vector<std::uint8_t>& data) {
  if (FileExists(target)) SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
  {
    const std::unique_ptr<TWinFile> file = CreateFile(target, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (!file) return false;
    Cardinal done = 0;
    if (!data.empty() && (!file->WriteFile(data.data(), static_cast<Cardinal>(data.size()), done) || done != data.size())) {
      return false;
    }
    const TFileTime time = LhaFileTime(member.UnixTime);
    if (!file->SetFileTime(nullptr, nullptr, &time) || !file->Close()) return false;
  }
  return SetFileAttributes(target, member.Attributes & kKeptAttributes);
}

// Whether the member may be written over what lies at target, by the overwrite switch.
bool ShouldWrite(const TLhaCommand& command, const String& target, const TLhaMember& member) {
  TWin32FindData data;
  const std::unique_ptr<TFindHandle> found = FindFirstFile(target, data);
  if (!found) return true;
  if (command.Switches.contains("jn")) return false;
  if (command.Switches.contains("c1")) return true;
  return LhaUnixTime(data.LastWriteTime) < member.UnixTime;
}

int Extract(const TLhaCommand& command) {
  if (command.Arguments.empty()) return LHA_ERROR_COMMAND_NAME;
  const String& archive = command.Arguments[0];
  std::size_t next = 1;
  String base = ExcludeTrailingPathDelimiter(GetCurrentDir());
  if (next < command.Arguments.size() && IsBaseFolder(command.Arguments[next])) {
    base = command.Arguments[next++];
    while (base.size() > 3 && base.back() == u'\\') base.pop_back();
  }
  std::vector<String> masks(command.Arguments.begin() + static_cast<std::ptrdiff_t>(next), command.Arguments.end());
  if (masks.empty()) masks.push_back(u"*.*");
  const bool keepFolders = command.Letter == 'x' || command.Switches.contains("x1");
  if (!ReadLhaMembers(archive)) return LHA_ERROR_HEADER_BROKEN;
  if (!DirectoryExists(base) && !ForceDirectories(base)) return LHA_ERROR_MAKEDIRECTORY;
  const String folder = IncludeTrailingPathDelimiter(base);
  int result = 0;
  const bool decoded = ForEachLhaMemberData(archive, [&](std::size_t, const TLhaMember& member,
                                                        const std::vector<std::uint8_t>& data) {
    const String name = AnsiToString(member.Name);
    bool wanted = false;
    for (const String& mask : masks) wanted = wanted || LhaMemberMatches(name, mask);
    if (!wanted) return true;
    const std::optional<String> relative = SafeRelativePath(name, keepFolders);
    if (!relative) {
      result = LHA_ERROR_NOT_SAFE_PATH;
      return true;
    }
    const String target = folder + *relative;
    if (member.IsFolder()) {
      if (keepFolders && !ForceDirectories(target)) result = LHA_ERROR_MAKEDIRECTORY;
      return result == 0 || result == LHA_ERROR_NOT_SAFE_PATH;
    }
    if (keepFolders && !ForceDirectories(ExtractFileDir(target))) {
      result = LHA_ERROR_MAKEDIRECTORY;
      return false;
    }
    if (!ShouldWrite(command, target, member)) return true;
    if (!WriteMemberFile(target, member, data)) {
      result = LHA_ERROR_CANNOT_WRITE;
      return false;
    }
    return true;
  });
  if (!decoded && result == 0) return LHA_ERROR_FILE_CRC;
  return result;
}

struct TSourceFile {
  String Path;
  String Relative;
  TWin32FindData Data;
};

void CollectFiles(const String& folder, const String& mask, const String& relative, bool recursive,
                  std::vector<TSourceFile>& files) {
  TSearchRec rec;
  for (Integer found = FindFirst(folder + mask, faReadOnly | faHidden | faSysFile | faArchive, rec); found == 0;
       found = FindNext(rec)) {
    files.push_back({folder + rec.Name, relative + rec.Name, rec.FindData});
  }
  FindClose(rec);
  if (!recursive) return;
  for (Integer found = FindFirst(folder + u"*.*", faDirectory | faHidden | faSysFile | faReadOnly, rec); found == 0;
       found = FindNext(rec)) {
    const Cardinal attributes = rec.FindData.FileAttributes;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        rec.Name == u"." || rec.Name == u"..") {
      continue;
    }
    CollectFiles(folder + rec.Name + u"\\", mask, relative + rec.Name + u"\\", true, files);
  }
  FindClose(rec);
}

std::optional<std::size_t> MemberIndex(const std::vector<TLhaMember>& members, const String& name) {
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (SameFileName(AnsiToString(members[i].Name), name)) return i;
  }
  return std::nullopt;
}

bool LoadPackedData(const String& archive, std::vector<TLhaMember>& members) {
  for (TLhaMember& member : members) {
    if (member.Packed.size() != member.PackedLength && !ReadPackedData(archive, member)) return false;
  }
  return true;
}

int Compress(const TLhaCommand& command) {
  if (command.Arguments.size() < 2) return LHA_ERROR_COMMAND_NAME;
  const String& archive = command.Arguments[0];
  std::vector<TLhaMember> members;
  if (FileExists(archive)) {
    std::optional<std::vector<TLhaMember>> existing = ReadLhaMembers(archive);
    if (!existing) return LHA_ERROR_HEADER_BROKEN;
    members = std::move(*existing);
  }
  const String archiveFull = ExpandFileName(archive);
  std::vector<TSourceFile> files;
  for (std::size_t i = 1; i < command.Arguments.size(); ++i) {
    const String& path = command.Arguments[i];
    const String folder = ExtractFilePath(path);
    const String mask = ExtractFileName(path).empty() ? String(u"*.*") : ExtractFileName(path);
    CollectFiles(folder, mask, String(), command.Switches.contains("d1"), files);
  }
  bool changed = false;
  for (const TSourceFile& file : files) {
    const String full = ExpandFileName(file.Path);
    if (SameFileName(full, archiveFull)) continue;
    const std::optional<std::size_t> index = MemberIndex(members, file.Relative);
    const std::int64_t time = LhaUnixTime(file.Data.LastWriteTime);
    if (index && command.Letter == 'u' && time / 2 <= members[*index].UnixTime / 2) continue;
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(file.Path, data)) return LHA_ERROR_FILE_OPEN;
    TLhaMember member = PackLhaMember(StringToAnsi(file.Relative), data, file.Data.FileAttributes & kKeptAttributes, time);
    if (index) {
      members[*index] = std::move(member);
    } else {
      members.push_back(std::move(member));
    }
    changed = true;
  }
  if (!changed) return 0;
  if (!LoadPackedData(archive, members)) return LHA_ERROR_HEADER_BROKEN;
  return WriteLhaArchive(archive, members) ? 0 : LHA_ERROR_CANNOT_WRITE;
}

int Delete(const TLhaCommand& command) {
  if (command.Arguments.size() < 2) return LHA_ERROR_COMMAND_NAME;
  const String& archive = command.Arguments[0];
  std::optional<std::vector<TLhaMember>> members = ReadLhaMembers(archive);
  if (!members) return LHA_ERROR_HEADER_BROKEN;
  std::vector<TLhaMember> kept;
  for (TLhaMember& member : *members) {
    bool matched = false;
    for (std::size_t i = 1; i < command.Arguments.size(); ++i) {
      matched = matched || LhaMemberMatches(AnsiToString(member.Name), command.Arguments[i]);
    }
    if (!matched) kept.push_back(std::move(member));
  }
  if (kept.size() == members->size()) return 0;
  if (!LoadPackedData(archive, kept)) return LHA_ERROR_HEADER_BROKEN;
  return WriteLhaArchive(archive, kept) ? 0 : LHA_ERROR_CANNOT_WRITE;
}

}  // namespace

bool ParseLhaCommand(const AnsiString& line, TLhaCommand& command) {
  command = TLhaCommand();
  std::size_t at = 0;
  bool first = true;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    std::string token;
    bool quoted = false;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string::npos) return false;
      token = line.substr(at + 1, close - at - 1);
      at = close + 1;
      quoted = true;
    } else {
      const std::size_t end = line.find_first_of(" \t", at);
      token = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
      at = end == std::string::npos ? line.size() : end;
    }
    if (first) {
      if (quoted || token.size() != 1) return false;
      command.Letter = static_cast<char>(token[0] | 0x20);
      first = false;
    } else if (!quoted && token.size() > 1 && token[0] == '-') {
      AddSwitches(token.substr(1), command.Switches);
    } else {
      command.Arguments.push_back(AnsiToString(token));
    }
  }
  return !first;
}

int RunLhaCommand(const TLhaCommand& command) {
  switch (command.Letter) {
    case 'e':
    case 'x':
      return Extract(command);
    case 'a':
    case 'u':
      return Compress(command);
    case 'd':
      return Delete(command);
    default:
      return LHA_ERROR_COMMAND_NAME;
  }
}

bool LhaMemberMatches(const String& memberName, const String& mask) {
  if (mask.find_first_of(u"\\/") != String::npos) return MatchesWindowsMask(memberName, mask);
  return MatchesWindowsMask(NamePart(memberName), mask);
}
