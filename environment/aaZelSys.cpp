/*
 * Gives the office's values and switches the office file between its own code and 99999. The
 * constructor fixes one folder and one path, and the value getters build a temporary TaaZelusrInf
 * from them, which reads, unscrambles and parses the records again. The switch works on the same
 * path through a backup beside it. A file that is there but too short for its records raises an
 * exception out of the getters.
 */
#include "environment/aaZelSys.h"

#include <functional>

#include "environment/aaUsrInf.h"
#include "foundation/aaAppIf.h"
#include "foundation/aaComFolder.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssFileIf.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"

namespace {

// Five digits, the most the code's field in the record holds, so that Write accepts the number.
constexpr Integer kServiceOffice = 99999;

// An empty text counts as blank too, and so do full-width spaces, which the record's name fields
// are padded with.
bool IsBlankText(const String& text) {
  return text.find_first_not_of(u" 　") == String::npos;
}

// Reads exactly the named file, so that it serves the backup too. A file that is missing gives 0
// here, not -1.
Integer OfficeCodeOf(const String& FileName) {
  return static_cast<Integer>(TaaZelusrInf::CreateFileName(FileName).JimsyoCode());
}

}  // namespace

// The data folder is the one that the office file's own reader uses: the common-folder object
// it would install, with the registry's overrides, is installed here when none is yet.
TaaZelSys::TaaZelSys(TComponent* AOwner) : TComponent(AOwner) {
  TaaCommonFolder::CreateObject();
  ZelUsr2_Dir = CommonFolder()->GetDataFolder();
  ZelUsr2_path = ZelUsr2_Dir + u"\\zelusr2.inf";
}

// The test for the file tells "no file" (-1) from a code 0: the reader alone would leave 0 for
// both.
Integer TaaZelSys::JimsyoCode() const {
  return FileExists(ZelUsr2_path) ? static_cast<Integer>(TaaZelusrInf(ZelUsr2_Dir).JimsyoCode()) : -1;
}

String TaaZelSys::JimsyoName() const {
  if (!FileExists(ZelUsr2_path)) return String();
  const TaaZelusrInf info(ZelUsr2_Dir);
  if (info.Is256() && !IsBlankText(info.JimsyoName30())) return info.JimsyoName30();
  // Brings the short name to the width of the long one: 32 bytes get 28 more, that is 14
  // full-width spaces.
  return PadToSixtyBytes(info.JimsyoName16());
}

String TaaZelSys::JimsyoName16() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).JimsyoName16() : String();
}

Integer TaaZelSys::ZaimuCode() const {
  return FileExists(ZelUsr2_path) ? static_cast<Integer>(TaaZelusrInf(ZelUsr2_Dir).ZaimuCode()) : -1;
}

String TaaZelSys::BossName() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).BossName() : String();
}

String TaaZelSys::AccessPointTel() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).AccessPointTel() : String();
}

String TaaZelSys::AccessPointTel_MDR() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).AccessPointTel_MDR() : String();
}

String TaaZelSys::AccessPointTel_KAP() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).AccessPointTel_KAP() : String();
}

String TaaZelSys::AccessPointTel_ASYNC() const {
  return FileExists(ZelUsr2_path) ? TaaZelusrInf(ZelUsr2_Dir).AccessPointTel_ASYNC() : String();
}

Integer TaaZelSys::SupplyCode() const {
  return FileExists(ZelUsr2_path) ? static_cast<Integer>(TaaZelusrInf(ZelUsr2_Dir).SupplyCode()) : -1;
}

Integer TaaZelSys::AccessPointCode() const {
  return FileExists(ZelUsr2_path) ? static_cast<Integer>(TaaZelusrInf(ZelUsr2_Dir).AccessPointCode()) : -1;
}

// Code 123 gives "00123".
String TaaZelSys::JimsyoCodeStr() const {
  const Integer code = JimsyoCode();
  return code < 0 ? String(5, u' ') : Format(u"%.*d", {5, code});
}

bool TaaZelSys::IsJimsyoName30() const { return FileExists(ZelUsr2_path) && TaaZelusrInf(ZelUsr2_Dir).Is256(); }

Integer TaaZelSys::RqsRenameZelusr2(TssRqsNewUsr2 NewCode) {
  const String backup = ZelUsr2_Dir + u"\\zelusr2.$RQ";
  TssFileInfo info(nullptr);
  info.SetFileName(ZelUsr2_path);
  if (!info.IsOK()) return -1;
  const Integer attributes = info.Attribute();
  info.AttributeMinus(faReadOnly | faHidden);
  // Runs at every exit below, an exception from a damaged file included, so that the file gets its
  // read-only and hidden marks back.
  const auto restore = ScopeExit([&] { FileSetAttr(ZelUsr2_path, attributes); });
  if (NewCode == mnuOriginal) {
    if (!CopyFileDurably(backup, ZelUsr2_path, false)) return -1;
    return OfficeCodeOf(ZelUsr2_path);
  }
  const Integer current = OfficeCodeOf(ZelUsr2_path);
  const Integer kept = FileExists(backup) ? OfficeCodeOf(backup) : -1;
  // The file is already switched and the backup holds the office's own code, say 123: copying now
  // would overwrite that only original with the 99999 file.
  if (current == kServiceOffice && kept != kServiceOffice && kept != -1) return kServiceOffice;
  // The backup is on the disk before the office file is replaced.
  if (!CopyFileDurably(ZelUsr2_path, backup, false)) return -1;
  // Write builds the records anew from the fields, so the file is read first to keep the names and
  // numbers other than the code.
  TaaZelusrInf office = TaaZelusrInf::CreateFileName(ZelUsr2_path);
  office.SetJimsyoCode(kServiceOffice);
  office.Write(false);
  return kServiceOffice;
}

std::unique_ptr<TaaVersion> TaaZelSys::GetYourVersion(const String& ProgramID) {
  TaaAppInfo info(this);
  info.SetProgramID(ProgramID);
  auto version = std::make_unique<TaaVersion>();
  // The TaaAppInfo ends with this call, so the version goes into an object that the caller owns.
  version->Assign(info.Version());
  return version;
}

String TaaZelSys::GetYourExeName(const String& ProgramID) {
  TaaAppInfo info(this);
  info.SetProgramID(ProgramID);
  return info.CmdLine();
}

bool TaaZelSys::IsInstalledYourSystem(const String& ProgramID) {
  TaaAppInfo info(this);
  info.SetProgramID(ProgramID);
  return info.IsInstalled();
}
