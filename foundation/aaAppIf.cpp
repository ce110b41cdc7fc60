/*
 * Gathers what is known of a program from three sources: the sections of wmenu.ini, the fixed-size
 * records of sysinfov.dat and the list that DotNetSysList returns. For the program in FProgramID,
 * several getters let a version comparison choose between the first two and turn to the list when
 * the chosen one has no answer. Reading a record has a side effect: FindSysInfoRecord leaves the
 * verified command in SysinfoCmdLine, from which ReadSysInfo then answers. GetProgramIDs merges
 * the three sources into one list of IDs.
 */
#include "foundation/aaAppIf.h"

#include <algorithm>
#include <cstring>

#include "foundation/ssComFolder.h"
#include "foundation/ssDrive.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Profile.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

const TPublishedProperties<TaaAppInfo> registered({StringProperty<TaaAppInfo>(
                                                       u"ProgramID", &TaaAppInfo::ProgramID,
                                                       &TaaAppInfo::SetProgramID)});

// The I/O error of a read that ends before the data it needs.
constexpr Integer kReadBeyondEnd = 100;
// "_version.zel": the compact version in its first 11 bytes, 22 bytes in all.
constexpr Integer kVersionFileSize = 22;
constexpr std::size_t kVersionTextSize = 11;

template <std::size_t N>
String FieldText(const char (&field)[N]) {
  // A field filled to its last byte has no terminating zero, so the length is bounded by the
  // field's size.
  return AnsiToString(AnsiString(field, strnlen(field, N)));
}

void ReadExactly(TWinFile& file, void* buffer, Integer count) {
  Cardinal done = 0;
  if (!file.ReadFile(buffer, static_cast<Cardinal>(count), done)) throw CreateIoError(static_cast<Integer>(GetLastError()));
  // Reading past the end of a file succeeds with fewer bytes, so the count has to be checked apart
  // from the call's result.
  if (done < static_cast<Cardinal>(count)) throw CreateIoError(kReadBeyondEnd);
}

std::unique_ptr<TWinFile> OpenForReading(const String& fileName) {
  // Sharing for writing lets the file be read while another program holds it open to write.
  auto file = CreateFile(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  if (!file) throw CreateIoError(static_cast<Integer>(GetLastError()));
  return file;
}

// A command without extension also counts with ".BAT", ".EXE" or ".COM"; one with an
// extension only as it is. An empty command names no file.
bool ExecutableExists(const String& command) {
  if (command.empty()) return false;
  if (!ExtractFileExt(command).empty()) return FileExists(command);
  for (const char16_t* extension : {u".BAT", u".EXE", u".COM"}) {
    if (FileExists(command + extension)) return true;
  }
  return false;
}

// The check file found on the first fixed drive (A to Z) that holds it: chkName becomes the
// full path then.
bool FindOnFixedDrive(String& chkName) {
  bool found = false;
  const auto walk = MakeComponent<TssDriveWalk>(nullptr);
  walk->SetOnFoundDrive([&](TssDrive* drv) {
    // The name is expected to start with a backslash: "\APP\A.CHK" is tried as "C:\APP\A.CHK".
    const String candidate = String(1, drv->DriveLetter()) + u":" + chkName;
    if (!FileExists(candidate)) return;
    chkName = candidate;
    found = true;
    // chkName now holds a drive, so the walk must end here; another round would put a second drive
    // letter in front of it.
    walk->Stop();
  });
  walk->Execute();
  return found;
}

// Where a record's command and check file lie, before they are verified.
struct TRecordPaths {
  String CmdLine;
  String ChkName;
};

TRecordPaths LocateRecord(const TSysInfoRecord& record) {
  String command = TrimRight(FieldText(record.Command));
  TRecordPaths paths{String(), TrimRight(FieldText(record.ChkName))};
  // At most one leading mark goes, then at most one backslash: "*\RUN.EXE" and "\\RUN.EXE" both
  // become "RUN.EXE".
  if (!command.empty() && (command[0] == u'*' || command[0] == u'+' || command[0] == u'\\')) command.erase(0, 1);
  if (!command.empty() && command[0] == u'\\') command.erase(0, 1);
  // Copy counts from 1, so this looks for the colon in "C:\APP\RUN.EXE".
  const bool namesDrive = Copy(command, 2, 1) == u":";
  if (namesDrive) paths.CmdLine = command;
  // Must run before CmdLine is completed, because it turns ChkName into a full path. With the
  // check file found as "D:\APP\A.CHK", the command "RUN.EXE" becomes "D:\APP\RUN.EXE". If no
  // drive holds the check file, such a command stays empty.
  const bool found = FindOnFixedDrive(paths.ChkName);
  if (!namesDrive) paths.CmdLine = found ? ExtractFileDir(paths.ChkName) + u"\\" + command : String();
  return paths;
}

bool SameProgramID(const TSysInfoRecord& record, const String& ProgramID) {
  // Trailing blanks are ignored on both sides, as is the case of ASCII letters.
  return SameText(TrimRight(FieldText(record.ProgramID)), TrimRight(ProgramID));
}

// Index of the entry equal to s without regard to ASCII case, -1 when none.
Integer IndexOfText(const TStrings& list, const String& s) {
  for (Integer i = 0; i < list.Count(); ++i) {
    if (SameText(list.Strings(i), s)) return i;
  }
  return -1;
}

void AddWMenuPrograms(TStrings& list, const String& wmenuPath) {
  if (!FileExists(wmenuPath)) return;
  TIniFile ini(wmenuPath);
  TStringList sections;
  try {
    ini.ReadSections(sections);
  } catch (const Exception&) {
    return;
  }
  for (Integer i = 0; i < sections.Count(); ++i) {
    const String section = sections.Strings(i);
    String title;
    // Caught for each section, so one that cannot be read counts as untitled and the others are
    // still listed.
    try {
      title = ini.ReadString(section, u"Title", String());
    } catch (const Exception&) {
      title.clear();
    }
    // Only a section with a title counts as a program, and an ID already in the list is not added
    // again.
    if (!title.empty() && IndexOfText(list, section) < 0) list.Add(section);
  }
}

void AddSysInfoPrograms(TStrings& list, const String& sysinfoPath) {
  if (!FileExists(sysinfoPath)) return;
  for (const TSysInfoRecord& record : ReadSysInfoRecords(sysinfoPath)) {
    const TRecordPaths paths = LocateRecord(record);
    // The command must exist exactly as written here; no extension is tried.
    if (!FileExists(paths.CmdLine) || !FileExists(paths.ChkName)) continue;
    const String id = FieldText(record.ProgramID);
    if (IndexOfText(list, TrimRight(id)) < 0) list.Add(id);
  }
}

void AddRegistryPrograms(TStrings& list) {
  TZelDotNetSysArray* programs = DotNetSysList();
  for (Integer i = 0; i < programs->Count(); ++i) {
    const String id = programs->Entries(i)->ProgramID();
    if (!id.empty() && IndexOfText(list, TrimRight(id)) < 0) list.Add(id);
  }
}

}  // namespace

std::vector<TSysInfoRecord> ReadSysInfoRecords(const String& FileName) {
  // A missing file is an empty list, whereas a file that exists but cannot be opened or read
  // raises an I/O error.
  if (!FileExists(FileName)) return {};
  const auto file = OpenForReading(FileName);
  const Int64 size = file->Size();
  if (size < 0) throw CreateIoError(static_cast<Integer>(GetLastError()));
  // The division drops an incomplete record at the end, and the cap bounds the memory taken,
  // however large the file is.
  const auto count = static_cast<Integer>(std::min<Int64>(size / sizeof(TSysInfoRecord), SysInfoMaxRecords));
  std::vector<TSysInfoRecord> records(static_cast<std::size_t>(count), TSysInfoRecord{});
  ReadExactly(*file, records.data(), count * static_cast<Integer>(sizeof(TSysInfoRecord)));
  return records;
}

TaaAppInfo::TaaAppInfo(TComponent* AOwner)
    : TComponent(AOwner),
      WMenu_path(CommonFolder()->SharedFolder() + u"\\wmenu.ini"),
      Sysinfo_path(CommonFolder()->DataFolder() + u"\\sysinfov.dat"),
      FMyVersion(std::make_unique<TaaVersion>()),
      FVersion(std::make_unique<TaaVersion>()) {}

TaaAppInfo::~TaaAppInfo() = default;

// A missing file, a missing key and a failed read all give an empty string, so callers can simply
// go on to their next source.
String TaaAppInfo::ReadWMenu(const String& Section, const String& Key) {
  if (!FileExists(WMenu_path)) return String();
  try {
    TIniFile ini(WMenu_path);
    return ini.ReadString(Section, Key, String());
  } catch (const Exception&) {
    return String();
  }
}

// Looked up afresh on each call. The result may be null, and the getters test for that before
// using it.
TZelDotNetSysInfo* TaaAppInfo::R() const { return DotNetSysList()->ZelSysInfo(FProgramID); }

bool TaaAppInfo::IsWMenuNewer(const String& ProgramID) {
  const TaaVersion menu = TaaVersion::CreateFromVersionString(ReadWMenu(ProgramID, u"Version"));
  const TaaVersion records = TaaVersion::CreateFromVersionString(ReadSysInfo(ProgramID, u"ver"));
  // On equal versions wmenu.ini wins over the records.
  return menu.Compare(records) >= 0;
}

// Returns a reference to a member that a later call overwrites, so a caller that wants to keep the
// version must copy it. Without a program ID, this object's own version file is read instead.
const TaaVersion& TaaAppInfo::GetVersion() {
  if (FProgramID.empty()) return GetMyVersion();
  FVersion->SetVersionString(W(u"Version"));
  if (IsWMenuNewer(FProgramID)) {
    FVersion->SetDispVersionString(W(u"DispVersion"));
  } else {
    FVersion->SetVersionString(S(u"ver"));
    FVersion->SetDispVersionString(String());
  }
  // The list's entry is used only when the source chosen above gave no good version; its one
  // version text then serves for display too.
  if (FVersion->IsGoodVersion()) return *FVersion;
  if (const TZelDotNetSysInfo* entry = R()) {
    FVersion->SetVersionString(entry->Version());
    FVersion->SetDispVersionString(entry->Version());
  }
  return *FVersion;
}

// ExeNameXP has priority and gets ParamXP appended after a blank. ExeName is used only when
// ExeNameXP is empty, and then without ParamXP.
String TaaAppInfo::WMenuCmdLine() {
  String command = W(u"ExeNameXP");
  if (!command.empty()) {
    const String param = W(u"ParamXP");
    if (!param.empty()) command += u" " + param;
  }
  if (command.empty()) command = W(u"ExeName");
  return command;
}

String TaaAppInfo::GetCmdLine() {
  if (FProgramID.empty()) return String();
  const String command = WMenuCmdLine();
  const String result = IsWMenuNewer(FProgramID) ? command : S(u"cmdline");
  // An empty answer from the chosen source leads straight to the list; the other file is not
  // tried.
  if (!result.empty()) return result;
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->ExecCmd();
}

String TaaAppInfo::GetAppName() {
  if (FProgramID.empty()) return String();
  const String result = IsWMenuNewer(FProgramID) ? W(u"Title") : S(u"name");
  if (!result.empty()) return result;
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->AppName();
}

String TaaAppInfo::GetAppDir() {
  if (FProgramID.empty()) return String();
  String folder = W(u"AppDir");
  // Without an AppDir entry the folder comes from the command, "C:\APP\RUN.EXE" giving "C:\APP\".
  // Programs in the list skip this, since their entry has a folder of its own.
  if (folder.empty() && !GetIsDotNetApp()) folder = ExtractFilePath(GetCmdLine());
  const String result = IsWMenuNewer(FProgramID) ? folder : S(u"AppDir");
  if (!result.empty()) return result;
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->AppDir();
}

String TaaAppInfo::GetIConName() {
  if (FProgramID.empty()) return String();
  const String result = W(u"IConName");
  if (!result.empty()) return result;
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->IConName();
}

Integer TaaAppInfo::GetIConIndex() {
  if (FProgramID.empty()) return 0;
  const String index = W(u"IConIndex");
  // An index that is not a number counts as 0.
  if (!index.empty()) return StrToIntDef(index, 0);
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? 0 : entry->IConIndex();
}

// With no command known, nothing is found: an empty name would test ".BAT", ".EXE" and ".COM"
// in the current folder.
bool TaaAppInfo::GetIsInstalled() {
  if (FProgramID.empty()) return true;
  bool found;
  if (IsWMenuNewer(FProgramID)) {
    String executable = W(u"ExeNameXP");
    // ExeNameXP is tested whole because its parameters are kept apart in ParamXP. The command line
    // used in its place is cut at the first blank, so "C:\APP\RUN.EXE /S" is tested as
    // "C:\APP\RUN.EXE".
    if (executable.empty()) {
      executable = GetCmdLine();
      const Integer blank = Pos(u" ", executable);
      if (blank > 0) executable = Copy(executable, 1, blank - 1);
    }
    found = ExecutableExists(executable);
  } else {
    found = S(u"install") == u"True";
  }
  if (found) return true;
  // A program that neither file shows as installed may still be reported so by its list entry.
  const TZelDotNetSysInfo* entry = R();
  return entry != nullptr && entry->IsInstalled();
}

bool TaaAppInfo::GetIsDotNetApp() { return !FProgramID.empty() && R() != nullptr; }

String TaaAppInfo::GetDotNetAppCommand() {
  if (FProgramID.empty()) return String();
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->Command();
}

String TaaAppInfo::GetDotNetAppParam() {
  if (FProgramID.empty()) return String();
  const TZelDotNetSysInfo* entry = R();
  return entry == nullptr ? String() : entry->Param();
}

const TaaVersion& TaaAppInfo::GetMyVersion() {
  char content[kVersionFileSize] = {};
  const String fileName = u"_version.zel";
  // The name has no folder, so the file is looked for in the current one. If it is missing, the
  // zeroed buffer yields an empty version; if it is shorter than 22 bytes, the read raises.
  if (FileExists(fileName)) ReadExactly(*OpenForReading(fileName), content, kVersionFileSize);
  FMyVersion->SetVersion(AnsiToString(AnsiString(content, strnlen(content, kVersionTextSize))));
  FMyVersion->SetDispVersionString(String());
  return *FMyVersion;
}

String TaaAppInfo::ReadSysInfo(const String& ProgramID, const String& Item) {
  if (!FileExists(Sysinfo_path)) return String();
  // Cleared before the search, so that a program without a record cannot be answered with the
  // previous one's command.
  SysinfoCmdLine.clear();
  const std::vector<TSysInfoRecord> records = ReadSysInfoRecords(Sysinfo_path);
  if (ProgramID.empty()) return Item == u"install" ? u"True" : String();
  // Has to come before the items below, since "cmdline" and "AppDir" are answered from the
  // SysinfoCmdLine that it sets.
  const TSysInfoRecord record = FindSysInfoRecord(records, ProgramID);
  // A blank ID marks the empty record returned when nothing suitable was found.
  if (FieldText(record.ProgramID).empty()) return Item == u"install" ? u"False" : String();
  if (Item == u"ver") return FieldText(record.Ver);
  if (Item == u"chkname") return TrimRight(FieldText(record.ChkName));
  if (Item == u"cmdline") return SysinfoCmdLine;
  if (Item == u"name") return TrimRight(FieldText(record.Name));
  if (Item == u"AppDir") return ExtractFilePath(SysinfoCmdLine);
  if (Item == u"install") return u"True";
  return String();
}

// Several records may carry the same ID; the first one whose check file and command both exist is
// taken. An empty record means that none qualified.
TSysInfoRecord TaaAppInfo::FindSysInfoRecord(std::span<const TSysInfoRecord> Records, const String& ProgramID) {
  for (const TSysInfoRecord& record : Records) {
    if (!SameProgramID(record, ProgramID)) continue;
    const TRecordPaths paths = LocateRecord(record);
    SysinfoCmdLine = paths.CmdLine;
    SysinfoChkname = paths.ChkName;
    // The command counts as written or, when it has no extension, with one added: "C:\APP\RUN" is
    // accepted if "C:\APP\RUN.EXE" exists.
    const bool commandFound = FileExists(SysinfoCmdLine) || ExecutableExists(SysinfoCmdLine);
    if (FileExists(SysinfoChkname) && commandFound) return record;
    // A rejected record must not leave its command behind for ReadSysInfo to return.
    SysinfoCmdLine.clear();
  }
  return TSysInfoRecord{};
}

std::unique_ptr<TStringList> TaaAppInfo::GetProgramIDs() {
  auto list = std::make_unique<TStringList>();
  // The order decides whose spelling stays: an ID from an earlier source keeps a later one that
  // differs only in case out of the list.
  AddWMenuPrograms(*list, CommonFolder()->SharedFolder() + u"\\wmenu.ini");
  AddSysInfoPrograms(*list, CommonFolder()->DataFolder() + u"\\sysinfov.dat");
  AddRegistryPrograms(*list);
  return list;
}
