/*
 * Collects the control files of stored clients into the caller's list. ScanClientData picks one
 * drive or walks the drives, ScanDrive starts a folder walk as deep in the tree as the given codes
 * allow, and FoundCtrlFile checks each hit before reading it. The constructor works out the walk
 * depth that fits this starting folder, so the two must change together. A failure that reaches
 * ScanClientData empties the list, hits from earlier drives included.
 */
#include "environment/aaCDMScan.h"

#include "environment/aaCDMError.h"
#include "environment/aaCDMFolder.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssDir.h"
#include "foundation/ssDrive.h"
#include "foundation/ssIniFil.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

// The sections a scan reads; COMMON belongs to a check-out.
void ReadScannedSections(const String& Folder, TaaCDMCTRLData& Data) {
  try {
    TssIniFile ini(Folder + u"\\CLDTCTRL");
    // Closes the file also when a read raises, before the error becomes cdmIniError.
    const auto closing = ScopeExit([&] { ini.Close(); });
    const std::pair<TStringList*, const char16_t*> sections[] = {
        {&Data.CONTROL, u"CONTROL"}, {&Data.SYSTEM0, u"SYSTEM0"}, {&Data.SYSTEM1, u"SYSTEM1"}, {&Data.SYSTEM2, u"SYSTEM2"}};
    for (const auto& [list, section] : sections) ini.ReadSectionValues(section, *list);
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
}

}  // namespace

TaaCDMMakeTables::TaaCDMMakeTables(TaaCDMCTRLList& List, const String& JimsyoCD, const String& KanyoCD,
                                   const String& KojinCD, const String& SystemID, bool UseDosData)
    : GtmpClientList(List),
      GJimsyoCD(JimsyoCD),
      GKanyoCD(KanyoCD),
      GKojinCD(KojinCD),
      GSystemID(SystemID),
      fUseDosData(UseDosData) {
  // Below the root come office and client in one folder, then person, system and sequence number.
  // Each level named in the start path takes one from the depth, so 12345, 678 and person 00 leave
  // 2. A person or system without office and client keeps 4 and is only filtered in FoundCtrlFile.
  const bool office = !JimsyoCD.empty() && !KanyoCD.empty();
  // The control files lie four levels below the client-data root.
  GMaxLevel = !office ? 4 : KojinCD.empty() ? 3 : SystemID.empty() ? 2 : 1;
  if (office) GCmp_BunruiCD = UpperCase(JimsyoCD + KanyoCD);
  GCmp_KojinCD = UpperCase(KojinCD);
  GCmp_SystemID = UpperCase(SystemID);
}

void TaaCDMMakeTables::ScanDrive(const String& Drive) {
  GDrive = Drive;
  String start = GetClientDataRoot(Drive);
  if (!GCmp_BunruiCD.empty()) {
    start += u"\\" + GJimsyoCD + GKanyoCD;
    if (!GKojinCD.empty()) {
      start += u"\\" + GKojinCD;
      if (!GSystemID.empty()) start += u"\\" + GSystemID;
    }
  }
  if (!DirectoryExists(start)) return;
  TssDirWalk walk(nullptr);
  walk.SetTargetDirectory(start);
  walk.SetTargetFile(u"CLDTCTRL");
  walk.SetMaxLevel(GMaxLevel);
  walk.SetisDoProcessMessages(false);
  walk.OnFoundFile = [this](TssDirectory* dir, const TSearchRec&) { FoundCtrlFile(dir); };
  try {
    walk.Execute();
  } catch (const EInOutError&) {
    // A folder that vanishes or cannot be read leaves its clients out.
  }
}

void TaaCDMMakeTables::FoundCtrlFile(TssDirectory* Dir) {
  const String folder = UpperCase(Dir->DirName());
  TKakunouCodes c;
  // The result is not needed: ParseKakunouDir clears the codes first, so an unknown layout fails
  // the next test just as a path that is too short does.
  ParseKakunouDir(folder, c);
  if (c.JimsyoCD.empty() || c.KanyoCD.empty() || c.KojinCD.empty() || c.SystemID.empty() || c.SeqNo.empty()) return;
  // A sequence folder named more than its number is a copy being made or a folder being removed
  // (0001.000 ...), no client.
  if (ExtractFileName(ExcludeTrailingPathDelimiter(folder)) != c.SeqNo) return;
  if (c.SeqNo == u"0000" && !fUseDosData) return;
  if (!GCmp_BunruiCD.empty() && GCmp_BunruiCD != c.JimsyoCD + c.KanyoCD) return;
  if (!GCmp_KojinCD.empty() && GCmp_KojinCD != c.KojinCD) return;
  if (!GCmp_SystemID.empty() && GCmp_SystemID != c.SystemID) return;
  // If reading raises, the pointer frees the half-filled entry; the list gets it only once it is
  // complete.
  auto data = std::make_unique<TaaCDMCTRLData>();
  ReadScannedSections(folder, *data);
  data->KakunouDir = folder;
  GtmpClientList.Add(data.release());
}

bool ScanClientData(TaaCDMCTRLList& List, const String& Drive, const String& JimsyoCD, const String& KanyoCD,
                    const String& KojinCD, const String& SystemID, bool UseDosData) {
  try {
    List.Clear();
    TaaCDMMakeTables tables(List, JimsyoCD, KanyoCD, KojinCD, SystemID, UseDosData);
    if (!Drive.empty() && !SameText(Drive, u"HD")) {
      TssFileControl control(nullptr);
      // A drive that fails the check is passed over, and the empty list then gives False.
      if (control.DrvCheck(Drive[0], 0)) tables.ScanDrive(UpperCase(Drive.substr(0, 1)) + u":");
    } else {
      TssDriveWalk walk(nullptr);
      walk.SetOnFoundDrive([&](TssDrive* drive) { tables.ScanDrive(drive->DriveString().substr(0, 2)); });
      walk.Execute();
    }
    // False therefore also means that nothing matched.
    return List.Count() > 0;
  } catch (const std::exception&) {
    List.Clear();
    return false;
  }
}
