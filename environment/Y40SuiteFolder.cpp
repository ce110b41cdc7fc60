/*
 * Builds paths from the folders that CommonFolder reports, reads the start file's flags and keeps
 * the backup messages. Paths are composed anew at each call, so they follow a change in
 * CommonFolder. The start file is opened and closed under its lock for each key read. The message
 * table must be filled by the initialization before use; until then, and after the finalization,
 * its texts are empty.
 */
#include "environment/Y40SuiteFolder.h"

#include <array>

#include "BUILD/COMMON/Y40Common.h"
#include "environment/aaCDMFolder.h"
#include "foundation/ssComFolder.h"
#include "platform/rtl/Format.h"
#include "platform/win/FileUtils.h"

namespace {

constexpr char16_t kRqsStartFile[] = u"RQSSTART";
constexpr char16_t kRqsStartSection[] = u"RQSSTART";

// The statutory system never starts in the service mode.
bool IsRqsStartFlagOn(const String& Ident) {
  if (GetHostSystemKind() == 2) return false;
  if (!FileExists(GetRqsStartPath())) return false;
  return ReadRqsStartIni(kRqsStartSection, Ident) == u"1";
}

// In the order of TBackupDriveCheck.
constexpr std::array<const char16_t*, BackupDriveCheckCount> kBackupDriveCheckTexts = {
    u"バックアップ処理が正常に終了しました。",
    u"バックアップ処理の環境が正しくありません。",
    u"指定されたドライブが存在しません。",
    u"ドライブの準備ができていません。",
    u"ドライブのメディアがフォーマットされていません。",
    u"ドライブのメディアが書き込み禁止になっています。",
    u"ドライブへの書き込み権限がありません。",
    u"ドライブの空き容量が不足しています。",
    u"ドライブにアクセスできません。",
    u"バックアップ先のフォルダが作成出来ません。バックアップ処理を中止します。",
    u"ドライブにバックアップデータが存在しません。",
    u"動作環境が正しくありません。",
};
constexpr char16_t kBackupDriveRootTemplate[] = u"%s:\\";

struct TBackupDriveTexts {
  std::array<String, BackupDriveCheckCount> Messages;
  String RootTemplate;
};

// The static inside the function exists from the first call, whichever unit asks first, so no
// start-up order between units matters.
TBackupDriveTexts& BackupDriveTexts() {
  static TBackupDriveTexts texts;
  return texts;
}

}  // namespace

String GetSharedFolderPath() { return IncludeTrailingPathDelimiter(CommonFolder()->SharedFolder()); }

String GetDataFolderPath() { return IncludeTrailingPathDelimiter(CommonFolder()->DataFolder()); }

String GetCommonDataFolder() { return ExcludeTrailingPathDelimiter(GetDataFolderPath()); }

String GetUvrFolder() { return CommonFolder()->CompanyRootFolder() + u"\\UVR"; }

String GetUvrFolderPath() { return GetUvrFolder() + u"\\"; }

String BuildClientDataPath(const String& Drive, Integer OfficeCode, Integer ClientCode, const String& Suffix) {
  // Office 12 and client 7 with an empty Suffix give "00012007"; the digit counts are minimums, so
  // office 123456 takes six digits.
  return Format(u"%s\\%s%s%s", GetClientDataRoot(Drive), Format(u"%.5d", OfficeCode), Format(u"%.3d", ClientCode),
                Suffix);
}

String StripQuotes(const String& S) {
  if (S.empty() || S.front() != u'"' || S.back() != u'"') return S;
  String result = S.substr(1);
  // For a lone quote nothing is left after substr, and pop_back on an empty string would be
  // undefined.
  if (!result.empty()) result.pop_back();
  return result;
}

String GetRqsStartPath() { return GetDataFolderPath() + kRqsStartFile; }

String ReadRqsStartIni(const String& Section, const String& Ident) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(kRqsStartFile, GetDataFolderPath(), 30, 200);
  const String value = ReadIniString(*ini, Section, Ident);
  CloseLockedIni(std::move(ini));
  return value;
}

bool IsRqsStart() { return IsRqsStartFlagOn(u"RQSFLG"); }

bool IsLanStart() { return IsRqsStartFlagOn(u"LANFLG"); }

const String& BackupDriveCheckMessage(TBackupDriveCheck Check) {
  // The at() call throws for a value outside the enumeration instead of reading past the array.
  return BackupDriveTexts().Messages.at(static_cast<size_t>(Check));
}

const String& BackupDriveRootTemplate() { return BackupDriveTexts().RootTemplate; }

void Y40SuiteFolderInitialization() {
  TBackupDriveTexts& texts = BackupDriveTexts();
  // The texts are matched to TBackupDriveCheck by position alone, so a value inserted there needs
  // its text at the same place.
  for (size_t i = 0; i < kBackupDriveCheckTexts.size(); ++i) texts.Messages[i] = kBackupDriveCheckTexts[i];
  texts.RootTemplate = kBackupDriveRootTemplate;
}

// Assigning an empty table keeps the object alive: references handed out earlier stay valid and
// read as empty.
void Y40SuiteFolderFinalization() { BackupDriveTexts() = TBackupDriveTexts(); }
