#include "platform/libs/LhaCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/libs/LhaArchive.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/FolderBeneath.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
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

// The name without the root it may have been written with: a drive and leading separators.
String WithoutRoot(const String& name) {
  std::size_t start = name.size() >= 2 && name[1] == u':' && (name[0] | 0x20) >= u'a' && (name[0] | 0x20) <= u'z' ? 2 : 0;
  while (start < name.size() && IsPathSeparator(name[start])) ++start;
  return name.substr(start);
}

// The member's path below the base folder, or none when it would leave it.
std::optional<String> SafeRelativePath(const String& rooted, bool keepFolders) {
  const String name = WithoutRoot(rooted);
  if (name.find(u':') != String::npos) return std::nullopt;
  if (!keepFolders) {
    const String part = NamePart(name);
    if (part.empty() || part == u"." || part == u"..") return std::nullopt;
    return part;
  }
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

// Whether a failed write's system error is the file system's refusal of the name itself (a
// name or folder it cannot make, a folder on the way that the name does not reach as it was
// made: ".. \\x"), not a failure of writing (a full disk, denied access, a device error).
bool IsNameRefusal(Cardinal error) {
  return error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_BAD_PATHNAME ||
         error == ERROR_DIRECTORY || error == ERROR_PATH_NOT_FOUND;
}

enum class TWritten { Done, Damaged, Failed };

// Writes the member's data as it decodes, beside the file spelled name in folder, and puts it
// in the file's place only when the data is whole. A failure leaves its system error in error.
TWritten WriteMemberFile(const TFolderBeneath& folder, const std::string& name, const TLhaMember& member,
                         TLhaMemberData& data, Cardinal& error) {
  const auto failed = [&] {
    error = GetLastError();
    return TWritten::Failed;
  };
  TLhaOutputFile output(folder, name);
  if (output.File() == nullptr) return failed();
  std::vector<std::uint8_t> buffer(1 << 16);
  for (std::size_t got = 0; (got = data.Read(buffer.data(), buffer.size())) > 0;) {
    if (!output.Write(buffer.data(), got)) return failed();
  }
  if (!data.Whole()) return TWritten::Damaged;
  const TFileTime time = LhaFileTime(member.UnixTime);
  return output.Commit(&time, member.Attributes & kKeptAttributes, true) ? TWritten::Done : failed();
}

// Whether the member may be written over what lies at entry, by the overwrite switch.
bool ShouldWrite(const TLhaCommand& command, const std::filesystem::path& entry, const TLhaMember& member) {
  TFileInformation info;
  if (!ReadFileInformation(entry, info)) return true;
  if (command.Switches.contains("jn")) return false;
  if (command.Switches.contains("c1")) return true;
  return LhaUnixTime(info.LastWriteTime) < member.UnixTime;
}

// The temporaries that extractions killed while they wrote left in the folders written into,
// looked for once a folder: before a member is written, those of its target go; files that
// only look like them, and those of other targets, stay.
class TStaleTemporaries {
 public:
  void RemoveFor(const String& folderName, const TFolderBeneath& folder, const std::string& name) {
    auto [at, fresh] = FByFolder.try_emplace(folderName);
    if (fresh) at->second = TLhaOutputFile::StaleTemporaries(folder.EntryPath(std::string()));
    for (const auto& [of, temporary] : at->second) {
      if (SameFileName(Utf8ToString(of), Utf8ToString(name))) ::unlinkat(folder.Descriptor(), temporary.c_str(), 0);
    }
  }

 private:
  std::map<String, std::vector<std::pair<std::string, std::string>>> FByFolder;
};

// The member's folder below the base, entered name by name from the base and made where
// missing; null with the last error set. Windows makes a folder without the spaces that end
// its name, which the path then does not reach (".. \x").
std::unique_ptr<TFolderBeneath> EnterFolders(const TFolderBeneath& base, const std::vector<String>& names) {
  std::unique_ptr<TFolderBeneath> folder;
  for (const String& name : names) {
    if (!IsValidFileName(name)) {
      SetLastError(ERROR_INVALID_NAME);
      return nullptr;
    }
    if (name.back() == u' ') {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    folder = (folder ? *folder : base).Enter(name, true);
    if (!folder) return nullptr;
  }
  return folder ? std::move(folder) : base.Enter(u".", false);
}

// The components of the member's path below the base, as Windows takes them apart (trailing
// dots dropped, "." and ".." resolved); none when they do not lie below the base.
std::optional<std::vector<String>> ComponentsBelow(const TPathParts& base, const String& target) {
  TPathParts parts;
  if (!SplitFullPath(FullPathName(target), parts) || parts.Components.size() < base.Components.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < base.Components.size(); ++i) {
    if (!SameFileName(parts.Components[i], base.Components[i])) return std::nullopt;
  }
  return std::vector<String>(parts.Components.begin() + static_cast<std::ptrdiff_t>(base.Components.size()),
                             parts.Components.end());
}

// An answer of the extraction and the system error that goes with it as the last error.
struct TAnswer {
  int Code = 0;
  Cardinal Cause = ERROR_SUCCESS;
};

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
  // Every member is written by descriptor from the base folder: links in it lead nowhere.
  TPathParts baseParts;
  const std::optional<std::filesystem::path> baseFolder = ExistingLinuxPath(base);
  std::unique_ptr<TFolderBeneath> baseHandle = baseFolder ? TFolderBeneath::OpenBase(*baseFolder) : nullptr;
  if (!baseHandle || !SplitFullPath(FullPathName(base), baseParts)) return LHA_ERROR_MAKEDIRECTORY;
  // A member refused, by the path rules or by the file system (a name or folder it cannot make),
  // is left out and the others are extracted; damaged data and a write that fails otherwise
  // end the extraction.
  TAnswer refusal;
  TAnswer failure;
  const auto refuse = [&](int code, Cardinal cause = ERROR_SUCCESS) {
    if (refusal.Code == 0) refusal = {code, cause};
    return true;
  };
  const auto fail = [&](int code, Cardinal cause) {
    failure = {code, cause};
    return false;
  };
  const auto unwritten = [&](int code, Cardinal cause) {
    return IsNameRefusal(cause) ? refuse(code, cause) : fail(code, cause);
  };
  TStaleTemporaries stale;
  const bool visited = ForEachLhaMember(archive, [&](std::size_t, const TLhaMember& member, TLhaMemberData& data) {
    const String name = AnsiToString(member.Name);
    bool wanted = false;
    for (const String& mask : masks) wanted = wanted || LhaMemberMatches(name, mask);
    if (!wanted) return true;
    if (member.Link) return refuse(LHA_ERROR_LINK_MEMBER);
    const std::optional<String> relative = SafeRelativePath(name, keepFolders);
    if (!relative) return refuse(LHA_ERROR_NOT_SAFE_PATH);
    const String target = folder + *relative;
    std::optional<std::vector<String>> names = ComponentsBelow(baseParts, target);
    if (!names) return refuse(LHA_ERROR_NOT_SAFE_PATH);
    if (member.IsFolder()) {
      return !keepFolders || EnterFolders(*baseHandle, *names) || unwritten(LHA_ERROR_MAKEDIRECTORY, GetLastError());
    }
    // A name that lands on the folder itself ("...") is no file's.
    if (names->empty()) return refuse(LHA_ERROR_CANNOT_WRITE, ERROR_DIRECTORY);
    const String fileName = names->back();
    names->pop_back();
    const std::unique_ptr<TFolderBeneath> into = EnterFolders(*baseHandle, *names);
    if (!into) return unwritten(LHA_ERROR_MAKEDIRECTORY, GetLastError());
    if (!IsValidFileName(fileName)) return refuse(LHA_ERROR_CANNOT_WRITE, ERROR_INVALID_NAME);
    const std::string spelled = into->Spelling(fileName);
    const std::filesystem::path entry = into->EntryPath(spelled);
    // A name that lands on a folder is no file's.
    struct stat status{};
    if (::lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      return refuse(LHA_ERROR_CANNOT_WRITE, ERROR_DIRECTORY);
    }
    stale.RemoveFor(ExtractFileDir(FullPathName(target)), *into, spelled);
    if (!ShouldWrite(command, entry, member)) return true;
    Cardinal cause = ERROR_SUCCESS;
    switch (WriteMemberFile(*into, spelled, member, data, cause)) {
      case TWritten::Done:
        return true;
      case TWritten::Damaged:
        return fail(LHA_ERROR_FILE_CRC, ERROR_SUCCESS);
      case TWritten::Failed:
        return unwritten(LHA_ERROR_CANNOT_WRITE, cause);
    }
    return true;
  });
  const TAnswer answer = failure.Code != 0 ? failure : !visited ? TAnswer{LHA_ERROR_FILE_CRC} : refusal;
  SetLastError(answer.Cause);
  return answer.Code;
}

struct TSourceFile {
  String Path;
  String Relative;  // a folder's without its closing "\\"
  TWin32FindData Data;
};

// A member of the archive to write: kept from the archive (Source empty, PackedOffset set), a
// new folder entry (Source empty), or the file Source to pack.
struct TArchiveEntry {
  TLhaMember Member;
  String Source;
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
    files.push_back({folder + rec.Name, relative + rec.Name, rec.FindData});
    CollectFiles(folder + rec.Name + u"\\", mask, relative + rec.Name + u"\\", true, files);
  }
  FindClose(rec);
}

std::optional<std::size_t> MemberIndex(const std::vector<TArchiveEntry>& entries, const String& name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (SameFileName(AnsiToString(entries[i].Member.Name), name)) return i;
  }
  return std::nullopt;
}

// The members an archive keeps when it is written again: every one, links too.
std::vector<TArchiveEntry> KeptEntries(const std::vector<TLhaMember>& members) {
  std::vector<TArchiveEntry> entries;
  for (const TLhaMember& member : members) entries.push_back({member, String()});
  return entries;
}

int WriteArchive(const String& archive, const std::vector<TArchiveEntry>& entries) {
  TLhaArchiveWriter writer(archive);
  if (!writer.IsOpen()) return LHA_ERROR_CANNOT_WRITE;
  for (const TArchiveEntry& entry : entries) {
    if (entry.Source.empty()) {
      const bool written = entry.Member.PackedOffset == 0 ? writer.Add(entry.Member) : writer.Copy(archive, entry.Member);
      if (!written) return LHA_ERROR_CANNOT_WRITE;
      continue;
    }
    switch (writer.Pack(entry.Member, entry.Source)) {
      case TLhaArchiveWriter::TPack::Done:
        break;
      case TLhaArchiveWriter::TPack::Unreadable:
        return LHA_ERROR_FILE_OPEN;
      case TLhaArchiveWriter::TPack::TooLarge:
        return LHA_ERROR_TOO_LARGE;
      case TLhaArchiveWriter::TPack::Failed:
        return LHA_ERROR_CANNOT_WRITE;
    }
  }
  return writer.Commit() ? 0 : LHA_ERROR_CANNOT_WRITE;
}

// The member for a file or folder found: its name, kept attributes and time; data comes later.
TArchiveEntry NewEntry(const TSourceFile& file) {
  TArchiveEntry entry;
  entry.Member.Name = StringToAnsi(file.Relative);
  entry.Member.Attributes = file.Data.FileAttributes & kKeptAttributes;
  entry.Member.UnixTime = LhaUnixTime(file.Data.LastWriteTime);
  if ((file.Data.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    entry.Source = file.Path;
  } else {
    entry.Member.Method = "-lhd-";
    entry.Member.Attributes |= FILE_ATTRIBUTE_DIRECTORY;
  }
  return entry;
}

int Compress(const TLhaCommand& command) {
  if (command.Arguments.size() < 2) return LHA_ERROR_COMMAND_NAME;
  const String& archive = command.Arguments[0];
  std::vector<TArchiveEntry> entries;
  if (FileExists(archive)) {
    const std::optional<std::vector<TLhaMember>> existing = ReadLhaMembers(archive);
    if (!existing) return LHA_ERROR_HEADER_BROKEN;
    entries = KeptEntries(*existing);
  }
  const String archiveFull = ExpandFileName(archive);
  std::vector<TSourceFile> files;
  std::size_t next = 1;
  const String base = IsBaseFolder(command.Arguments[next]) ? command.Arguments[next++] : String();
  for (; next < command.Arguments.size(); ++next) {
    const String& path = command.Arguments[next];
    const String relative = base.empty() ? String() : ExtractFilePath(path);
    const String mask = ExtractFileName(path).empty() ? String(u"*.*") : ExtractFileName(path);
    CollectFiles(base + ExtractFilePath(path), mask, relative, command.Switches.contains("d1"), files);
  }
  bool changed = false;
  for (const TSourceFile& file : files) {
    if (SameFileName(ExpandFileName(file.Path), archiveFull)) continue;
    TArchiveEntry entry = NewEntry(file);
    const std::optional<std::size_t> index = MemberIndex(entries, file.Relative);
    if (index && command.Letter == 'u' &&
        (entry.Source.empty() || entry.Member.UnixTime / 2 <= entries[*index].Member.UnixTime / 2)) {
      continue;
    }
    if (index) {
      entries[*index] = std::move(entry);
    } else {
      entries.push_back(std::move(entry));
    }
    changed = true;
  }
  if (!changed) return 0;
  return WriteArchive(archive, entries);
}

int Delete(const TLhaCommand& command) {
  if (command.Arguments.size() < 2) return LHA_ERROR_COMMAND_NAME;
  const String& archive = command.Arguments[0];
  const std::optional<std::vector<TLhaMember>> members = ReadLhaMembers(archive);
  if (!members) return LHA_ERROR_HEADER_BROKEN;
  const std::vector<TArchiveEntry> entries = KeptEntries(*members);
  std::vector<TArchiveEntry> kept;
  for (const TArchiveEntry& entry : entries) {
    bool matched = false;
    for (std::size_t i = 1; i < command.Arguments.size(); ++i) {
      matched = matched || LhaMemberMatches(AnsiToString(entry.Member.Name), command.Arguments[i]);
    }
    if (!matched) kept.push_back(entry);
  }
  if (kept.size() == entries.size()) return 0;
  return WriteArchive(archive, kept);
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

bool IsLhaMemberRefusal(int code, Cardinal lastError) {
  if (code == LHA_ERROR_NOT_SAFE_PATH || code == LHA_ERROR_LINK_MEMBER) return true;
  return (code == LHA_ERROR_CANNOT_WRITE || code == LHA_ERROR_MAKEDIRECTORY) && IsNameRefusal(lastError);
}

bool LhaMemberMatches(const String& memberName, const String& mask) {
  if (mask.find_first_of(u"\\/") != String::npos) return MatchesWindowsMask(memberName, mask);
  return MatchesWindowsMask(NamePart(memberName), mask);
}
