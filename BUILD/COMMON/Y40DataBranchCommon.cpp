#include "BUILD/COMMON/Y40DataBranchCommon.h"

#include <memory>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "datamodel/Y40MyData.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"

namespace {

constexpr char16_t ControlFile[] = u"Cldtctrl";
// The walk reports neither hidden nor system files.
constexpr Integer WalkedFileAttr = faReadOnly | faArchive | faNormal | faTemporary;

String ChildPath(const String& Dir, const String& Name) {
  return IncludeTrailingPathDelimiter(Dir) + Name;
}

// The names found in Dir by the mask, in the order of the search.
std::vector<String> FindNames(const String& Dir, const String& Mask, Integer Attr, bool Folders) {
  std::vector<String> names;
  TSearchRec rec;
  if (FindFirst(ChildPath(Dir, Mask), Attr, rec) != 0) return names;
  do {
    const bool isFolder = (rec.Attr & faDirectory) != 0;
    if (isFolder == Folders && !(Folders && StartsStr(u".", rec.Name))) names.push_back(rec.Name);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TProcModeItems

TProcModeItems::TProcModeItems() = default;

void TProcModeItems::Assign(const TProcModeItems& Source) {
  ProcessDiv = Source.ProcessDiv;
  IsSansho = Source.IsSansho;
  HasNextData = Source.HasNextData;
  Id.Assign(Source.Id);
  IsDataBranch = Source.IsDataBranch;
  IsTounen = Source.IsTounen;
  ETaxSendStatus = Source.ETaxSendStatus;
  IsReadingCompleted = Source.IsReadingCompleted;
}

// ---------------------------------------------------------------------------------------
// TSearchET

TSearchET::TSearchET() = default;

String TSearchET::Execute(Integer iYear, const String& sPath) {
  FNenbun = iYear;
  const String target = ExcludeTrailingPathDelimiter(sPath);
  if (!DirectoryExists(target)) throw CreateIoError(2);
  WalkFolder(target);
  return FTargetPath;
}

// Files first, then the sub-folders in turn (those beginning with "." are never walked);
// the walk ends at the first folder found. The window messages run on entering each folder and
// after each control file, so that a long walk keeps the screen alive.
bool TSearchET::WalkFolder(const String& Dir) {
  ProcessMessages();
  const bool hasControlFile = !FindNames(Dir, ControlFile, WalkedFileAttr, false).empty();
  if (hasControlFile && IsYearFolder(Dir)) {
    FTargetPath = Dir;
    return true;
  }
  if (hasControlFile) ProcessMessages();
  for (const String& name : FindNames(Dir, u"*.*", faAnyFile, true)) {
    if (WalkFolder(ChildPath(Dir, name))) return true;
  }
  return false;
}

// Folders whose names end in "0000" hold no year's data.
bool TSearchET::IsYearFolder(const String& Dir) const {
  if (EndsStr(u"0000", Dir)) return false;
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(ControlFile, Dir, 30, 200);
  const String value = ReadIniString(*ini, u"SYSTEM1", u"999902");
  CloseLockedIni(std::move(ini));
  return !value.empty() && StrToInt(value) == FNenbun;
}

// ---------------------------------------------------------------------------------------
// TDataBranch

TDataBranch::TDataBranch(TMyCommonObj* commonObj)
    : FCommonData(commonObj), FTrnDir(commonObj->DataPath() + u"\\Trn") {}

TDataBranch::~TDataBranch() = default;
