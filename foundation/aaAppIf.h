#pragma once
// What the suite knows about one of its installed programs, merged from three places:
//   1. the program menu "\wmenu.ini" in the shared folder (one section per program id);
//   2. the installed-program file "\sysinfov.dat" in the data folder (160-byte records whose
//      check file and command must be found on a fixed drive);
//   3. the maker's entries in the Windows list of installed programs (DotNetSysList).
// Between the first two the one with the newer version wins; the registry list fills in what
// both leave empty. An empty program id means the running program itself: installed, with
// the version of "_version.zel" in the current folder. Nothing is cached: every read consults
// the files again. Missing files give empty answers; a damaged record or version file raises
// EInOutError.

#include <memory>
#include <span>
#include <vector>

#include "foundation/aaDotNetAppInfo.h"
#include "foundation/aaVer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

// One record of "sysinfov.dat": code page 932 texts, each ending at its first zero byte or at
// the end of its field.
struct TSysInfoRecord {
  char ProgramID[10];
  char Name[33];
  char ChkName[33];  // a file proving the installation, normally "\..." from a drive root
  char Command[33];  // may begin with a marker "*", "+" or "\"; "X:..." names its drive
  char Reserved1[9];
  char Ver[11];  // the older version form, such as 第16.01版
  char Reserved2[31];
};
static_assert(sizeof(TSysInfoRecord) == 160);

// At most this many records of "sysinfov.dat" are read.
constexpr Integer SysInfoMaxRecords = 180;

// The records of an installed-program file: size div 160 of them, at most 180; none when the
// file does not exist. EInOutError when it cannot be read.
std::vector<TSysInfoRecord> ReadSysInfoRecords(const String& FileName);

class TaaAppInfo : public TComponent {
  CLASS_INFO(TaaAppInfo, TComponent)

 public:
  // The two file paths are fixed from CommonFolder here.
  explicit TaaAppInfo(TComponent* AOwner);
  ~TaaAppInfo() override;

  const String& ProgramID() const { return FProgramID; }
  void SetProgramID(const String& Value) { FProgramID = Value; }

  // The two versions belong to this object; callers Assign them to keep them.
  const TaaVersion& MyVersion() { return GetMyVersion(); }
  const TaaVersion& Version() { return GetVersion(); }
  String CmdLine() { return GetCmdLine(); }
  String AppName() { return GetAppName(); }
  String AppDir() { return GetAppDir(); }
  String IConName() { return GetIConName(); }
  Integer IConIndex() { return GetIConIndex(); }
  bool IsInstalled() { return GetIsInstalled(); }
  bool IsDotNetApp() { return GetIsDotNetApp(); }
  String DotNetAppCommand() { return GetDotNetAppCommand(); }
  String DotNetAppParam() { return GetDotNetAppParam(); }

  // A key of "\wmenu.ini"; "" when the file or key is missing or cannot be read.
  virtual String ReadWMenu(const String& Section, const String& Key);
  virtual const TaaVersion& GetVersion();
  virtual String GetCmdLine();
  virtual String GetAppName();
  virtual String GetAppDir();
  virtual String GetIConName();
  virtual Integer GetIConIndex();
  virtual bool GetIsInstalled();
  virtual bool GetIsDotNetApp();
  virtual String GetDotNetAppCommand();
  virtual String GetDotNetAppParam();
  // From the first 11 bytes of "_version.zel" in the current folder (the compact form); the
  // empty version without the file.
  virtual const TaaVersion& GetMyVersion();
  // One item of the verified record of ProgramID: "ver", "chkname", "cmdline", "name",
  // "AppDir" or "install" ("True" / "False"); "" without "sysinfov.dat".
  virtual String ReadSysInfo(const String& ProgramID, const String& Item);
  // The first record of ProgramID whose check file and command are found (an all-zero record
  // when none); sets SysinfoCmdLine and SysinfoChkname.
  virtual TSysInfoRecord FindSysInfoRecord(std::span<const TSysInfoRecord> Records, const String& ProgramID);
  // The menu's version is at or above the record file's.
  virtual bool IsWMenuNewer(const String& ProgramID);
  // Every program id the three places know, each once.
  static std::unique_ptr<TStringList> GetProgramIDs();

  const String& WMenuPath() const { return WMenu_path; }
  const String& SysinfoPath() const { return Sysinfo_path; }

 private:
  String W(const String& Key) { return ReadWMenu(FProgramID, Key); }
  String S(const String& Item) { return ReadSysInfo(FProgramID, Item); }
  // The registry entry of the program, nullptr when none.
  TZelDotNetSysInfo* R() const;
  // The menu's command line: ExeNameXP with ParamXP, else ExeName.
  String WMenuCmdLine();

  String WMenu_path;
  String Sysinfo_path;
  String FProgramID;
  std::unique_ptr<TaaVersion> FMyVersion;
  std::unique_ptr<TaaVersion> FVersion;
  String SysinfoCmdLine;
  String SysinfoChkname;
};
